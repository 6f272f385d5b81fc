#include "TIntelHexFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
enum : int
{
    kData = 0x00,
    kEnd = 0x01,
    kExtendedSegment = 0x02,
    kStartSegment = 0x03,
    kExtendedLinear = 0x04,
    kStartLinear = 0x05,
};

TIntelHexFile::Check fault(int line, const QString& reason)
{
    TIntelHexFile::Check check;
    check.line = line;
    check.reason = reason;
    return check;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

TIntelHexFile::Check TIntelHexFile::CheckText(const QByteArray& text, quint32 limit)
{
    const QList<QByteArray> lines = text.split('\n');
    quint32 base = 0;
    bool ended = false;
    int dataBytes = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        if (ended)
            return fault(lineNumber, QStringLiteral("text after the end record"));
        if (line.at(0) != ':')
            return fault(lineNumber, QStringLiteral("not a record (no colon)"));
        const QByteArray digits = line.mid(1);
        if (digits.size() < 10 || digits.size() % 2 != 0)
            return fault(lineNumber, QStringLiteral("record too short or odd number of digits"));
        QByteArray bytes;
        for (qsizetype at = 0; at < digits.size(); at += 2) {
            const int high = hexDigit(digits.at(at));
            const int low = hexDigit(digits.at(at + 1));
            if (high < 0 || low < 0)
                return fault(lineNumber, QStringLiteral("not a hex digit"));
            bytes.append(char(high * 16 + low));
        }
        const auto byte = [&bytes](qsizetype at) { return int(quint8(bytes.at(at))); };
        const int length = byte(0);
        if (bytes.size() != length + 5)
            return fault(lineNumber, QStringLiteral("length does not match the record"));
        quint8 sum = 0;
        for (const char b : bytes)
            sum = quint8(sum + quint8(b));
        if (sum != 0)
            return fault(lineNumber, QStringLiteral("checksum error"));
        const quint32 offset = quint32(byte(1) << 8 | byte(2));
        const int type = byte(3);
        switch (type) {
        case kData:
            if (quint64(base) + offset + quint64(length) > limit)
                return fault(lineNumber,
                             QStringLiteral("address 0x%1 beyond the memory (0x%2 bytes)")
                                 .arg(base + offset + length - 1, 4, 16, QLatin1Char('0'))
                                 .arg(limit, 4, 16, QLatin1Char('0')));
            dataBytes += length;
            break;
        case kEnd:
            if (length != 0)
                return fault(lineNumber, QStringLiteral("end record with data"));
            ended = true;
            break;
        case kExtendedSegment:
        case kExtendedLinear:
            if (length != 2)
                return fault(lineNumber, QStringLiteral("address record of wrong length"));
            base = quint32(byte(4) << 8 | byte(5));
            base = type == kExtendedSegment ? base << 4 : base << 16;
            break;
        case kStartSegment:
        case kStartLinear:
            if (length != 4)
                return fault(lineNumber, QStringLiteral("start record of wrong length"));
            break;
        default:
            return fault(lineNumber, QStringLiteral("unknown record type %1").arg(type));
        }
    }
    if (!ended)
        return fault(0, QStringLiteral("no end record"));
    if (dataBytes == 0)
        return fault(0, QStringLiteral("no data"));
    Check check;
    check.ok = true;
    check.dataBytes = dataBytes;
    return check;
}

TIntelHexFile::Check TIntelHexFile::CheckFile(const QString& path, quint32 limit)
{
    const QFileInfo info(path);
    if (!info.exists())
        return fault(0, QStringLiteral("file not found"));
    if (!info.isFile())
        return fault(0, QStringLiteral("not a regular file"));
    if (info.size() > kMaxFileSize)
        return fault(0, QStringLiteral("file too large for this memory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fault(0, QStringLiteral("cannot be read: ") + file.errorString());
    const QByteArray text = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || text.size() != info.size())
        return fault(0, QStringLiteral("cannot be read whole"));
    return CheckText(text, limit);
}

QString TIntelHexFile::Describe(const QString& path, const Check& check)
{
    const QString name = QDir::toNativeSeparators(path);
    if (check.line > 0)
        return QStringLiteral("%1, line %2: %3").arg(name).arg(check.line).arg(check.reason);
    return name + QStringLiteral(": ") + check.reason;
}

#include "TTextFile.h"

#include "TWin1252Codec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QString TTextFile::displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

TFileResult TTextFile::readLines(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return TFileResult::failure(
            QStringLiteral("Cannot open file %1: %2").arg(displayPath(path), file.errorString()));
    }
    // A device, a pipe or a file of a virtual file system may report size 0,
    // so the limit is checked on what was read, and the file is read to its
    // end in pieces: asking for the whole limit at once would take 16 MiB of
    // memory for every read, whatever the file's size.
    QByteArray bytes;
    while (bytes.size() <= maxFileBytes) {
        const qint64 expected = qMax<qint64>(64 * 1024, file.size() + 1 - bytes.size());
        const QByteArray piece = file.read(qMin(expected, maxFileBytes + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError) {
        return TFileResult::failure(
            QStringLiteral("Cannot read file %1: %2").arg(displayPath(path), file.errorString()));
    }
    if (bytes.size() > maxFileBytes) {
        return TFileResult::failure(
            QStringLiteral("File %1 is too large for a table file (more than %2 MiB)")
                .arg(displayPath(path))
                .arg(maxFileBytes / (1024 * 1024)));
    }
    QString text;
    const TFileResult decoded = decodeText(bytes, displayPath(path), text);
    if (!decoded.ok())
        return decoded;
    lines = splitLines(text);
    return TFileResult::success();
}

namespace {
enum class Encoding
{
    Utf8,
    Utf16LE,
    Utf16BE,
    Win1252,
    NoText
};

struct Detected
{
    Encoding encoding;
    qsizetype markSize;
};

// Zero bytes only in odd places (LE) or only in even ones (BE), in at least
// every fourth character: plain text saved as UTF-16 without its mark. A
// stray zero elsewhere makes it no text.
Encoding utf16ByZeros(QByteArrayView bytes)
{
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? evenZeros : oddZeros);
    }
    const qsizetype characters = bytes.size() / 2;
    if (bytes.size() % 2 == 0 && characters > 0) {
        if (evenZeros == 0 && oddZeros * 4 >= characters)
            return Encoding::Utf16LE;
        if (oddZeros == 0 && evenZeros * 4 >= characters)
            return Encoding::Utf16BE;
    }
    return Encoding::NoText;
}

Detected detect(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {Encoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {Encoding::Utf16BE, 2};
    if (bytes.contains('\0'))
        return {utf16ByZeros(bytes), 0};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return {Encoding::Win1252, 0};
    // The tables hold 1252 text (export writes it), so a UTF-8 file of them
    // holds only characters that 1252 has. 1252 bytes that merely happen to
    // form UTF-8 ("\xE9\x80\x8C" for "é€Œ") decode to others and stay 1252.
    for (QChar c : text) {
        // ASCII, nearly all of a table file, is the same in both.
        if (c.unicode() < 0x80)
            continue;
        if (c.isSurrogate() || TWin1252Codec::fromUnicode(c.unicode()) < 0)
            return {Encoding::Win1252, 0};
    }
    return {Encoding::Utf8, 0};
}

QString decodeAs(QByteArrayView bytes, Detected how)
{
    const QByteArrayView body = bytes.sliced(how.markSize);
    const auto withDecoder = [body](QStringDecoder::Encoding encoding) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        return QString(decoder(body));
    };
    switch (how.encoding) {
    case Encoding::Utf8:
        return withDecoder(QStringDecoder::Utf8);
    case Encoding::Utf16LE:
        return withDecoder(QStringDecoder::Utf16LE);
    case Encoding::Utf16BE:
        return withDecoder(QStringDecoder::Utf16BE);
    case Encoding::Win1252:
    case Encoding::NoText:
        break;
    }
    return TWin1252Codec::decode(body);
}
} // namespace

QString TTextFile::decode(const QByteArray& bytes)
{
    return decodeAs(bytes, detect(bytes));
}

TFileResult TTextFile::decodeText(const QByteArray& bytes, const QString& displayName,
                                  QString& text)
{
    const Detected how = detect(bytes);
    if (how.encoding == Encoding::NoText) {
        const QByteArrayView before = QByteArrayView(bytes).first(bytes.indexOf('\0'));
        // The zero byte stands on the line after the last break before it.
        const QString upToZero = TWin1252Codec::decode(before) + QChar(u'x');
        const int line = static_cast<int>(splitLines(upToZero).size());
        return TFileResult::failure(
            QStringLiteral("File %1, line %2: not a text file (it holds zero bytes)")
                .arg(displayName)
                .arg(line));
    }
    text = decodeAs(bytes, how);
    return TFileResult::success();
}

QStringList TTextFile::splitLines(const QString& text)
{
    QStringList lines;
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    const QChar* start = begin;
    for (const QChar* p = begin; p != end;) {
        const QChar c = *p;
        if (c != u'\r' && c != u'\n') {
            ++p;
            continue;
        }
        lines.append(QString(start, p - start));
        ++p;
        if (c == u'\r' && p != end && *p == u'\n')
            ++p;
        start = p;
    }
    if (start != end)
        lines.append(QString(start, end - start));
    return lines;
}

TFileResult TTextFile::writeBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that every write reaches the file here: a buffered
    // write that falls short (a full disk) is flushed only by commit(),
    // which does not notice and would put the cut file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return TFileResult::failure(
            QStringLiteral("Cannot create file %1: %2").arg(displayPath(path), file.errorString()));
    }
    // A short write is tried again for the rest; the one after it fails
    // with the system's reason.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return TFileResult::failure(
                QStringLiteral("Cannot write file %1: %2").arg(displayPath(path), reason));
        }
        done += written;
    }
    if (!file.commit()) {
        return TFileResult::failure(
            QStringLiteral("Cannot write file %1: %2").arg(displayPath(path), file.errorString()));
    }
    return TFileResult::success();
}

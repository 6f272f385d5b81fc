/*
 * Loads factory parameter values from a data folder: three table files (a header line, then rows
 * whose first column is the parameter number and third its value) and two preset files of
 * "name=value" lines. Each file's bytes are decoded by their byte-order mark, or as Latin-1
 * without one, and split into lines, then parsed into a number-to-value map. load merges all the
 * maps in file order, so a number given twice keeps its later value. It also gathers one problem
 * line for each file it cannot open, each empty table and each short preset file.
 */
#include "BoardFactoryValues.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <limits>

namespace {
// Control characters and the space count as blanks; NUL does not.
bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}
} // namespace

bool BoardFactoryValues::readLines(const QString& path, QStringList* lines, QStringList* problems)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problems->append(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    *lines = linesOf(file.readAll());
    return true;
}

const QStringList& BoardFactoryValues::pageFileNames()
{
    static const QStringList names{QStringLiteral("zr5_organ_defaults.csv"),
                                   QStringLiteral("zr5_rotary_defaults.csv"),
                                   QStringLiteral("zr5_midi_cc_defaults.csv")};
    return names;
}

QString BoardFactoryValues::upperPresetFileName()
{
    return QStringLiteral("zr5_upper_presets.csv");
}

QString BoardFactoryValues::lowerPresetFileName()
{
    return QStringLiteral("zr5_lower_presets.csv");
}

QStringList BoardFactoryValues::linesOf(const QByteArray& bytes)
{
    QString text;
    // A UTF-8 mark is dropped before decoding; UTF-16 marks pick the byte order and are dropped
    // too.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE);
        text = decoder.decode(bytes.mid(2));
    } else {
        // Only digits, signs, commas, quotes, blanks and "=" carry meaning
        // for the board, and those are the same in every 8-bit code page;
        // Latin-1 keeps each byte one character.
        text = QString::fromLatin1(bytes);
    }
    QStringList lines;
    QString line;
    // CR, LF and CR LF each end one line, and blank lines stay as empty strings: "a\r\nb\n\nc"
    // gives "a", "b", "" and "c". A final terminator adds no empty line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(line);
            line.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

QStringList BoardFactoryValues::fieldsOf(const QString& line)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    // Blanks around fields are skipped, so an unquoted field ends at a blank as well as at a
    // comma: "1 2" gives two fields.
    const auto skipBlanks = [&] {
        while (i < n && isBlank(line.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString field;
        // Inside quotes a doubled quote stands for one quote; a missing closing quote takes the
        // rest of the line.
        if (line.at(i) == u'"') {
            for (++i; i < n; ++i) {
                if (line.at(i) != u'"') {
                    field.append(line.at(i));
                } else if (i + 1 < n && line.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            while (i < n && !isBlank(line.at(i)) && line.at(i) != u',')
                field.append(line.at(i++));
        }
        fields.append(field);
        skipBlanks();
        // A comma at the very end adds an empty last field: ` "a""b" , 7,` gives `a"b`, `7` and an
        // empty field.
        if (i < n && line.at(i) == u',') {
            ++i;
            if (i == n)
                fields.append(QString());
            skipBlanks();
        }
    }
    return fields;
}

// Accepts one optional sign followed by decimal digits only. *value is left untouched on failure.
bool BoardFactoryValues::integerOf(const QString& text, int* value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        negative = t.at(i++) == u'-';
    if (i == t.size())
        return false;
    qint64 magnitude = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        // The magnitude may reach INT_MAX + 1 so that "-2147483648" passes; the check below then
        // rejects "+2147483648".
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    const qint64 v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<int>::max())
        return false;
    *value = int(v);
    return true;
}

QMap<int, int> BoardFactoryValues::pageValues(const QStringList& lines)
{
    QMap<int, int> values;
    if (lines.isEmpty())
        return values;
    // Every comma of the first line counts, quoted or not; fields beyond
    // that many columns belong to no cell.
    const qsizetype columns = lines.constFirst().count(u',') + 1;
    constexpr int numberColumn = 0;
    constexpr int valueColumn = 2;
    // Row 0 is the header and is never read as data.
    for (qsizetype row = 1; row < lines.size(); ++row) {
        const QStringList fields = fieldsOf(lines.at(row));
        int number = 0;
        // A row without a number names no parameter; taking it for
        // parameter 0 would invent a value the board never had.
        if (fields.size() <= numberColumn || !integerOf(fields.at(numberColumn), &number))
            continue;
        int value = 0;
        // The value reads 0 when the header has fewer than three columns, the row has no third
        // field, or that field is not an integer.
        if (columns > valueColumn && fields.size() > valueColumn &&
            !integerOf(fields.at(valueColumn), &value))
            value = 0;
        values.insert(number, value);
    }
    return values;
}

QMap<int, int> BoardFactoryValues::presetValues(const QStringList& lines, int firstNumber)
{
    QMap<int, int> values;
    // Always yields presetEntries values, numbered from firstNumber in line order. A missing line,
    // a line without "=" or a bad number gives 0, and lines past presetEntries are ignored. Blank
    // lines still take a slot.
    for (int k = 0; k < presetEntries; ++k) {
        int value = 0;
        if (k < lines.size()) {
            // Only the order of the lines counts, not the names before "=".
            const qsizetype equals = lines.at(k).indexOf(u'=');
            if (equals < 0 || !integerOf(lines.at(k).mid(equals + 1), &value))
                value = 0;
        }
        values.insert(firstNumber + k, value);
    }
    return values;
}

BoardFactoryValues::Result BoardFactoryValues::load(const QString& folder)
{
    Result result;
    const QDir dir(folder);
    // insert overwrites, so a number from a later file replaces one from an earlier file.
    const auto take = [&result](const QMap<int, int>& values) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            result.values.insert(it.key(), it.value());
    };
    for (const QString& name : pageFileNames()) {
        QStringList lines;
        // A file that cannot be opened adds a problem in readLines and contributes no values.
        if (!readLines(dir.filePath(name), &lines, &result.problems))
            continue;
        // An empty table is reported, but pageValues returns nothing for it, so it adds no values.
        if (lines.isEmpty())
            result.problems.append(
                QStringLiteral("%1 is empty; a table file needs a header line").arg(name));
        take(pageValues(lines));
    }
    const std::pair<int, QString> presetFiles[] = {
        {upperPresetFirst, upperPresetFileName()},
        {lowerPresetFirst, lowerPresetFileName()},
    };
    for (const auto& [first, name] : presetFiles) {
        QStringList lines;
        if (!readLines(dir.filePath(name), &lines, &result.problems))
            continue;
        // A short preset file is reported but still loaded, with its missing entries set to 0.
        if (lines.size() < presetEntries)
            result.problems.append(QStringLiteral("%1 holds %2 of %3 preset entries; the others "
                                                  "read 0")
                                       .arg(name)
                                       .arg(lines.size())
                                       .arg(presetEntries));
        take(presetValues(lines, first));
    }
    return result;
}

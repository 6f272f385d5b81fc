#include "TPageTableFile.h"

#include "TDecimal.h"
#include "TPageTable.h"
#include "TTextFile.h"
#include "TWin1252Codec.h"

#include <algorithm>

TFileResult TPageTableFile::read(const QString& path, TPageTable& table)
{
    QStringList lines;
    const TFileResult readResult = TTextFile::readLines(path, lines);
    if (!readResult.ok())
        return readResult;
    return fillFromLines(lines, table, TTextFile::displayPath(path));
}

TFileResult TPageTableFile::fillFromLines(const QStringList& lines, TPageTable& table,
                                          const QString& displayName)
{
    // Without a first line there is no column count; an empty table would
    // leave the page without even its header, so the old contents stay.
    if (lines.isEmpty()) {
        return TFileResult::failure(
            QStringLiteral("File %1 is empty; a table file needs a header line").arg(displayName));
    }
    if (lines.size() > maxRows) {
        return TFileResult::failure(
            QStringLiteral("File %1 has %2 lines; a table file has at most %3")
                .arg(displayName)
                .arg(lines.size())
                .arg(maxRows));
    }
    const int columns = columnCountOf(lines.first());
    if (columns > maxColumns) {
        return TFileResult::failure(
            QStringLiteral("File %1 has %2 columns; a table file has at most %3")
                .arg(displayName)
                .arg(columns)
                .arg(maxColumns));
    }

    table.setRowCount(static_cast<int>(lines.size()));
    table.setColumnCount(columns);
    for (int row = 0; row < lines.size(); ++row)
        table.setRowCells(row, splitFields(lines[row]));
    // Such a value reads as 0 and would go to the board as 0: said, so that
    // a hand-edited file does not change a setting unnoticed. An empty cell
    // is the format's own way of writing 0.
    QList<int> notNumbers;
    for (int row = 1; row < table.rowCount(); ++row) {
        const QString value = table.cell(TPageTable::valueColumn, row).trimmed();
        if (table.ParameterNumberOf(row) && !value.isEmpty() && !TDecimal::parse(value))
            notNumbers.append(row + 1);
    }
    TFileResult result = TFileResult::success();
    result.addLinesWarning(
        QStringLiteral("No number in the value column of %1, read as 0").arg(displayName),
        notNumbers);
    // Shown as they stand, but never read from or written to the board.
    if (const auto range = table.parameterRange()) {
        QList<int> foreign;
        for (int row = 1; row < table.rowCount(); ++row) {
            if (table.HasForeignNumber(row))
                foreign.append(row + 1);
        }
        result.addLinesWarning(QStringLiteral("Parameter number outside %1 to %2 in %3, "
                                              "never read or sent")
                                   .arg(range->first)
                                   .arg(range->second)
                                   .arg(displayName),
                               foreign);
    }
    return result;
}

int TPageTableFile::columnCountOf(QStringView headerLine)
{
    return static_cast<int>(headerLine.count(u',')) + 1;
}

namespace {
// The text of a quoted field, from just after its opening quote; i ends after
// the closing quote, or at the end of an unclosed field. Pieces between
// doubled quotes are copied as whole views: the start-up reads every cell of
// the page tables through here.
QString quotedField(QStringView line, qsizetype& i)
{
    QString field;
    for (;;) {
        const qsizetype quote = line.indexOf(u'"', i);
        const bool doubled = quote >= 0 && quote + 1 < line.size() && line[quote + 1] == u'"';
        field.append(line.sliced(i, (quote < 0 ? line.size() : quote) - i));
        if (!doubled) {
            i = quote < 0 ? line.size() : quote + 1;
            return field;
        }
        field.append(u'"');
        i = quote + 2;
    }
}
} // namespace

QStringList TPageTableFile::splitFields(QStringView line)
{
    QStringList fields;
    // Mostly one field per comma: one allocation instead of a growing list.
    fields.reserve(line.count(u',') + 1);
    const qsizetype size = line.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && isBlank(line[i]))
            ++i;
    };

    skipBlanks();
    while (i < size) {
        QString field;
        if (line[i] == u'"') {
            ++i;
            field = quotedField(line, i);
        } else {
            const qsizetype start = i;
            while (i < size && !isBlank(line[i]) && line[i] != u',')
                ++i;
            field = line.sliced(start, i - start).toString();
        }
        fields.append(field.isEmpty() ? QStringLiteral(" ") : std::move(field));

        skipBlanks();
        if (i < size && line[i] == u',') {
            if (i + 1 == size)
                fields.append(QStringLiteral(" "));
            ++i;
            skipBlanks();
        }
    }
    return fields;
}

QString TPageTableFile::formatCell(const QString& cell)
{
    bool needsQuotes = false;
    for (QChar c : cell) {
        if (c == u'"' || c == u',' || isBlank(c)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return cell;
    QString quoted = cell;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString TPageTableFile::formatLine(const QStringList& cells)
{
    QStringList parts;
    parts.reserve(cells.size());
    for (const QString& cell : cells)
        parts.append(formatCell(cell));
    return parts.join(u',');
}

QByteArray TPageTableFile::toBytes(const TPageTable& table)
{
    QString text;
    for (int row = 0; row < table.rowCount(); ++row) {
        text += formatLine(table.rowCells(row));
        text += QStringLiteral("\r\n");
    }
    // A cell that 1252 cannot hold (a name from a UTF-8 or UTF-16 file, a
    // typed comment) would come back as "?": such a table is written as
    // UTF-8 behind its byte-order mark, which every reader of the format
    // takes. Every other table keeps the plain 1252 bytes.
    const QList<uint> characters = text.toUcs4();
    const bool fits = std::all_of(characters.begin(), characters.end(),
                                  [](uint c) { return TWin1252Codec::fromUnicode(c) >= 0; });
    if (fits)
        return TWin1252Codec::encode(text);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

TFileResult TPageTableFile::write(const QString& path, const TPageTable& table)
{
    return TTextFile::writeBytes(path, toBytes(table));
}

#include "TPageCheck.h"

#include "TDecimal.h"
#include "TMidiCCRow.h"
#include "TPageTable.h"
#include "TPageTableFile.h"

#include <QHash>

namespace {
QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

bool isBlankRow(const QStringList& fields)
{
    for (const QString& field : fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

// The line has the field, and it is blank: a single space is how export
// writes an empty cell. A line that stops before the field has none, as a
// file cut short would.
bool isEmptyField(const QStringList& fields, int column)
{
    return fields.size() > column && fields[column].trimmed().isEmpty();
}
} // namespace

QString TPageCheck::PageName(Page page)
{
    switch (page) {
    case Page::Organ:
        return QStringLiteral("Organ");
    case Page::Rotary:
        return QStringLiteral("Rotary");
    case Page::MidiCC:
        break;
    }
    return QStringLiteral("MIDI CC");
}

TPageCheck::Range TPageCheck::ParameterRange(Page page)
{
    switch (page) {
    case Page::Organ:
        return {1, 599};
    case Page::Rotary:
        return {600, 899};
    case Page::MidiCC:
        break;
    }
    return {TMidiCCRow::kSlotBase, TMidiCCRow::kSlotBase + TMidiCCRow::kControllers - 1};
}

void TPageCheck::ConfineToPage(TPageTable& table, Page page)
{
    const Range range = ParameterRange(page);
    table.setParameterRange(range.low, range.high);
}

std::optional<TPageCheck::Range> TPageCheck::ValueRange(Page page, const QStringList& rowCells,
                                                        int columnCount)
{
    switch (page) {
    case Page::Organ: {
        if (columnCount <= TPageTable::maximumColumn)
            return std::nullopt;
        const std::optional<int> maximum =
            TDecimal::parse(rowCells.value(TPageTable::maximumColumn));
        if (!maximum)
            return std::nullopt;
        return Range{0, *maximum};
    }
    case Page::Rotary:
        return Range{0, 255};
    case Page::MidiCC:
        break;
    }
    return Range{0, highestParameter};
}

TFileResult TPageCheck::CheckLines(Page page, const QStringList& lines, const QString& displayName)
{
    const QString pageName = PageName(page);
    const auto fault = [&displayName](int line, const QString& what) {
        return TFileResult::failure(
            QStringLiteral("File %1, line %2: %3").arg(displayName).arg(line).arg(what));
    };

    if (lines.isEmpty()) {
        return TFileResult::failure(
            QStringLiteral("File %1 is empty; a table file needs a header line").arg(displayName));
    }
    const QString& header = lines.first();
    const int columns = TPageTableFile::columnCountOf(header);
    if (columns < minColumns) {
        const QString shape = header.contains(u'=')
                                  ? QStringLiteral("a preset file (name=value lines)")
                                  : QStringLiteral("a file of %1 column(s)").arg(columns);
        return fault(1, QStringLiteral("%1, not a %2 table file, which has at least %3 columns "
                                       "(number, name, value)")
                            .arg(shape, pageName)
                            .arg(minColumns));
    }
    const QStringList headerFields = TPageTableFile::splitFields(header);
    if (TDecimal::parse(headerFields.value(TPageTable::numberColumn))) {
        return fault(1, QStringLiteral("a parameter row where the header line belongs"));
    }
    if (lines.size() < 2)
        return fault(1, QStringLiteral("the file holds no parameter rows"));

    const Range parameters = ParameterRange(page);
    QHash<int, int> lineOfParameter;
    for (int i = 1; i < lines.size(); ++i) {
        const int line = i + 1;
        const QStringList fields = TPageTableFile::splitFields(lines[i]);
        // An empty row names no parameter and is never read or sent; in the
        // MIDI CC table it would shift every controller after it.
        if (page != Page::MidiCC && isBlankRow(fields))
            continue;
        if (fields.size() > columns) {
            return fault(line, QStringLiteral("%1 fields, but the header line has %2 columns "
                                              "(a name with a space or comma needs double quotes)")
                                   .arg(fields.size())
                                   .arg(columns));
        }
        const QString numberText = fields.value(TPageTable::numberColumn);
        const std::optional<int> number = TDecimal::parse(numberText);
        if (!number) {
            return fault(line, QStringLiteral("parameter number %1 is not a number")
                                   .arg(quoted(numberText.trimmed())));
        }
        if (!parameters.contains(*number)) {
            return fault(line, QStringLiteral("parameter %1 is not one of the %2 page (%3 to %4)")
                                   .arg(*number)
                                   .arg(pageName)
                                   .arg(parameters.low)
                                   .arg(parameters.high));
        }
        if (page == Page::MidiCC && *number != TMidiCCRow::kSlotBase + i - 1) {
            return fault(line, QStringLiteral("parameter %1 stands where controller %2 "
                                              "(parameter %3) belongs")
                                   .arg(*number)
                                   .arg(i - 1)
                                   .arg(TMidiCCRow::kSlotBase + i - 1));
        }
        if (const int first = lineOfParameter.value(*number); first > 0) {
            return fault(line, QStringLiteral("parameter %1 a second time (first on line %2)")
                                   .arg(*number)
                                   .arg(first));
        }
        lineOfParameter.insert(*number, line);

        // An empty value field is the format's 0.
        const QString valueText = fields.value(TPageTable::valueColumn);
        const std::optional<int> value =
            isEmptyField(fields, TPageTable::valueColumn) ? 0 : TDecimal::parse(valueText);
        if (!value) {
            return fault(line, QStringLiteral("value %1 of parameter %2 is not a number")
                                   .arg(quoted(valueText.trimmed()))
                                   .arg(*number));
        }
        if (page == Page::Organ && columns > TPageTable::maximumColumn) {
            // An empty maximum sets no limit, as for a typed value.
            const QString maximumText = fields.value(TPageTable::maximumColumn);
            const std::optional<int> maximum = TDecimal::parse(maximumText);
            if (!isEmptyField(fields, TPageTable::maximumColumn) && (!maximum || *maximum < 0)) {
                return fault(line, QStringLiteral("maximum %1 of parameter %2 is not a number "
                                                  "of 0 or more")
                                       .arg(quoted(maximumText.trimmed()))
                                       .arg(*number));
            }
        }
        const std::optional<Range> values = ValueRange(page, fields, columns);
        if (values && !values->contains(*value)) {
            return fault(line, QStringLiteral("value %1 of parameter %2 is outside %3 to %4")
                                   .arg(*value)
                                   .arg(*number)
                                   .arg(values->low)
                                   .arg(values->high));
        }
    }
    return TFileResult::success();
}

QString TPageCheck::ValueFault(Page page, const TPageTable& table, int row, const QString& text)
{
    const std::optional<int> number = table.ParameterNumberOf(row);
    if (!number)
        return QString();
    const std::optional<int> value = TDecimal::parse(text);
    if (!value) {
        return QStringLiteral("Value %1 refused: parameter %2 takes a whole number")
            .arg(quoted(text.trimmed()))
            .arg(*number);
    }
    const std::optional<Range> values = ValueRange(page, table.rowCells(row), table.columnCount());
    if (values && !values->contains(*value)) {
        return QStringLiteral("Value %1 refused: parameter %2 takes %3 to %4")
            .arg(*value)
            .arg(*number)
            .arg(values->low)
            .arg(values->high);
    }
    return QString();
}

QString TPageCheck::MaximumFault(const QString& text)
{
    const std::optional<int> maximum = TDecimal::parse(text);
    if (maximum && *maximum >= 0)
        return QString();
    return QStringLiteral("Maximum %1 refused: a whole number of 0 or more")
        .arg(quoted(text.trimmed()));
}

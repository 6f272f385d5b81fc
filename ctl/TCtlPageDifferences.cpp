#include "TCtlPageDifferences.h"

#include "TPageTable.h"
#include "TPresetFile.h"
#include "TPresetTable.h"

namespace {
bool IsDummy(const TPresetTable& table, int flat)
{
    return TPresetFile::isDummyEntry(table.side(), flat % TPresetTable::entriesPerPreset);
}
} // namespace

QList<TCtlPageDifferences::Row> TCtlPageDifferences::OfTables(const TPageTable& file,
                                                              const TPageTable& board)
{
    QList<Row> rows;
    for (int row = 1; row < file.rowCount(); ++row) {
        const std::optional<int> number = file.ParameterNumberOf(row);
        if (!number)
            continue;
        const int fileValue = file.CellInt(TPageTable::valueColumn, row);
        const int boardValue = board.CellInt(TPageTable::valueColumn, row);
        if (fileValue != boardValue)
            rows.append(
                {row, *number, file.cell(TPageTable::nameColumn, row), fileValue, boardValue});
    }
    return rows;
}

QList<TCtlPageDifferences::Row> TCtlPageDifferences::OfPresets(const TPresetTable& file,
                                                               const TPresetTable& board)
{
    QList<Row> rows;
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat) {
        if (IsDummy(file, flat) || file.at(flat) == board.at(flat))
            continue;
        rows.append({flat, file.parameterOf(flat), TPresetFile::entryName(file.side(), flat),
                     file.at(flat), board.at(flat)});
    }
    return rows;
}

int TCtlPageDifferences::ComparedValues(const TPageTable& file)
{
    int n = 0;
    for (int row = 1; row < file.rowCount(); ++row)
        n += file.ParameterNumberOf(row) ? 1 : 0;
    return n;
}

int TCtlPageDifferences::ComparedValues(const TPresetTable& file)
{
    int n = 0;
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat)
        n += IsDummy(file, flat) ? 0 : 1;
    return n;
}

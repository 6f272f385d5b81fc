#pragma once

#include <QHash>
#include <QList>

#include <optional>

class TPageTable;
class TPresetTable;

// What the board is known to hold: per board parameter, the value it last
// confirmed (a read that was answered, a write whose reply came back) or
// nothing, which means unknown. Keyed by parameter number, so the pages and
// the preset tables share one image and a row moved within a table file
// keeps its board value.
//
// The image is cleared whenever the link changes: another board, or the same
// board after a power cycle, may hold anything.
class TBoardImage
{
public:
    void Confirm(int parameter, int value);
    void Forget(int parameter);
    void Clear();

    std::optional<int> ValueOf(int parameter) const;
    // Bumped on every change, so that views can tell whether to repaint.
    quint64 Revision() const { return m_revision; }

    // A data row differs when the board's value is unknown or not the row's
    // column 2. Rows without a parameter number name nothing on the board and
    // never differ.
    bool RowDiffers(const TPageTable& table, int row) const;
    // The data rows that differ, in table order.
    QList<int> ChangedRows(const TPageTable& table) const;
    // The preset entries (0 .. 255) that differ, in order.
    QList<int> ChangedEntries(const TPresetTable& table) const;

private:
    QHash<int, int> m_values;
    quint64 m_revision = 0;
};

#include "TColumnFit.h"

#include "TPageTable.h"
#include "TStringGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QSet>

namespace {
// Room for the cell's margins and the header's frame.
constexpr int kPadding = 12;
} // namespace

int TColumnFit::ContentWidth(const TStringGrid& grid, int col)
{
    int width = grid.horizontalHeader()->fontMetrics().horizontalAdvance(grid.Cell(col, 0));
    const QFontMetrics cells = grid.fontMetrics();
    // A column such as the editors' repeats a few texts down a long table;
    // each is measured once.
    QSet<QString> measured;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QString text = grid.Cell(col, row);
        if (!measured.contains(text)) {
            measured.insert(text);
            width = qMax(width, cells.horizontalAdvance(text));
        }
    }
    return width + kPadding;
}

int TColumnFit::ColumnTitled(const TPageTable& table, const QString& title)
{
    for (int col = 0; col < table.columnCount(); ++col)
        if (table.cell(col, 0).trimmed().compare(title, Qt::CaseInsensitive) == 0)
            return col;
    return -1;
}

void TColumnFit::FitTitled(TStringGrid& grid, const QString& title, int minimum)
{
    const int col = grid.Table() ? ColumnTitled(*grid.Table(), title) : -1;
    if (col < 0)
        return;
    grid.SetColWidth(col, qBound(minimum, ContentWidth(grid, col), qMax(minimum, kMaxWidth)));
}

#include "TColumnFit.h"

#include "TStringGrid.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace {
// Room for the cell's margins and the header's frame.
constexpr int kPadding = 12;
} // namespace

int TColumnFit::ContentWidth(const TStringGrid& grid, int col)
{
    int width = grid.horizontalHeader()->fontMetrics().horizontalAdvance(grid.Cell(col, 0));
    const QFontMetrics cells = grid.fontMetrics();
    for (int row = 1; row < grid.RowCount(); ++row)
        width = qMax(width, cells.horizontalAdvance(grid.Cell(col, row)));
    return width + kPadding;
}

int TColumnFit::ColumnTitled(const TStringGrid& grid, const QString& title)
{
    for (int col = 0; col < grid.ColCount(); ++col)
        if (grid.Cell(col, 0).trimmed().compare(title, Qt::CaseInsensitive) == 0)
            return col;
    return -1;
}

void TColumnFit::FitTitled(TStringGrid& grid, const QString& title, int minimum)
{
    const int col = ColumnTitled(grid, title);
    if (col < 0)
        return;
    grid.SetColWidth(col, qBound(minimum, ContentWidth(grid, col), qMax(minimum, kMaxWidth)));
}

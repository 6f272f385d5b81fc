#pragma once

#include <QString>

class TPageTable;
class TStringGrid;

// Widths for the grid columns whose text is longer than a fixed width shows:
// wide enough for the title and every cell, never narrower than the width
// the layout gives the column, and never so wide that the other columns
// scroll out of sight.
class TColumnFit
{
public:
    static constexpr int kMaxWidth = 360;

    // The width that shows the title and every cell of col.
    static int ContentWidth(const TStringGrid& grid, int col);
    // Fits the column whose title is title (letter case ignored), if the
    // grid has one; minimum is the width it keeps at least.
    static void FitTitled(TStringGrid& grid, const QString& title, int minimum);
    // The column whose title is title (letter case ignored), or -1.
    static int ColumnTitled(const TPageTable& table, const QString& title);
};

#pragma once

#include "TFileResult.h"

#include <QString>
#include <QStringList>

#include <optional>

class TPageTable;

// What a table page accepts, for a file before it replaces the page and for
// a value typed into a cell before it goes to the board.
//
// Each page owns one block of board parameter numbers, so that a file of
// another page, or a preset file, is told apart by its shape and numbers
// before anything reaches the board: the organ page 1 to 599, the rotary
// page 600 to 899, and the MIDI CC page exactly the 128 slots 3000 to 3127 in
// controller order (data row r is controller r - 1, which the row step and
// the monitor rely on).
//
// Values: an organ row takes 0 to its maximum (column 4) when the table has
// that column and it holds a number; a rotary row 0 to 255; a MIDI CC row 0
// (not assigned) or a parameter number up to 9999. In a file, an empty value
// field is the format's 0; a line without a value field is refused.
class TPageCheck
{
public:
    enum class Page
    {
        Organ,
        Rotary,
        MidiCC
    };

    struct Range
    {
        int low = 0;
        int high = 0;
        bool contains(int value) const { return value >= low && value <= high; }
    };

    static constexpr int minColumns = 3;
    static constexpr int highestParameter = 9999;

    static QString PageName(Page page);
    static Range ParameterRange(Page page);
    // Gives the table the page's range: rows outside it name no parameter.
    static void ConfineToPage(TPageTable& table, Page page);
    // Nothing when the row sets no limit (an organ table without a readable
    // maximum).
    static std::optional<Range> ValueRange(Page page, const QStringList& rowCells, int columnCount);

    // Lines as the table file gives them. Success, or a failure whose message
    // names the file, the line and what is wrong with it.
    static TFileResult CheckLines(Page page, const QStringList& lines, const QString& displayName);

    // Why text may not become the value (column 2) of the table's row; empty
    // when it may. A row that names no parameter is never sent, so any text
    // may stand there.
    static QString ValueFault(Page page, const TPageTable& table, int row, const QString& text);
    // Why text may not become an organ row's maximum (column 4), which
    // bounds its value; empty when it may.
    static QString MaximumFault(const QString& text);
};

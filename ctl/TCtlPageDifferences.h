#pragma once

#include <QList>
#include <QString>

class TPageTable;
class TPresetTable;

// The values in which a page file and the board's page differ, row by row:
// what compare lists and what send --changed writes.
class TCtlPageDifferences
{
public:
    struct Row
    {
        // The page's data row, or the preset entry (0 .. 255).
        int index = 0;
        int parameter = 0;
        QString name;
        int fileValue = 0;
        int boardValue = 0;
    };

    // board is file with the board's values read into it. Rows without a
    // parameter number are never sent, so they are not compared either.
    static QList<Row> OfTables(const TPageTable& file, const TPageTable& board);
    // The Dummy entries belong to the board's firmware: a file holds 0
    // there, whatever the board keeps, so they are left out.
    static QList<Row> OfPresets(const TPresetTable& file, const TPresetTable& board);
    // The number of values the comparison looks at.
    static int ComparedValues(const TPageTable& file);
    static int ComparedValues(const TPresetTable& file);
};

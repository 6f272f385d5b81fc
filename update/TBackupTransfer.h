#pragma once

#include "TPageModel.h"

#include <QString>

#include <optional>

class OperationHost;
class TBackupSet;
class TBoardImage;
class TZr5Com;

// Takes a backup set from the board and puts one back. Unlike a page read,
// a value that does not come back is never taken for a number: the backup
// stops there, since a set with made-up values would later be written onto
// the board as if they were the user's. Each value is asked twice before it
// counts as missing. Busy lamp, progress and a cancel check after each value.
class TBackupTransfer
{
public:
    enum class Outcome
    {
        Complete,
        Cancelled,
        // The board gave no (or no readable) answer for parameter.
        NoReply,
    };

    struct Result
    {
        Outcome outcome = Outcome::Complete;
        int parameter = 0;
        // Values read, or writes the board answered.
        int values = 0;
        // Values that were to be read or written.
        int total = 0;
        bool ok() const { return outcome == Outcome::Complete; }
    };

    TBackupTransfer(TZr5Com& com, OperationHost& host);

    // Takes the layout of the pages' tables and fills every value from the
    // board: all five pages, whatever the window shows.
    Result ReadBoard(const TPageModel& layout, TBackupSet& set);
    // Writes the chosen pages of the set, non-volatile.
    Result SendToBoard(const TBackupSet& set, TPageModel::Pages pages);
    // Where each value read and each answered write is recorded as the
    // board's, and each unanswered write as unknown; nullptr: nowhere.
    void SetBoardImage(TBoardImage* image) { m_image = image; }

    // Whether the set holds the value of the preset entry (0 .. 255) of
    // table: a set from disk holds no Dummy entries.
    static bool Holds(const TBackupSet& set, const TPresetTable& table, int entry);
    // Copies the entries of from (a side of set) that the set holds into to;
    // the others keep to's values.
    static void TakeHeldEntries(const TBackupSet& set, const TPresetTable& from, TPresetTable& to);

    // The board's value of the parameter, or nothing when the reply is
    // missing or is no "<number>=<value>" answer to this query. Flashes the
    // busy lamp (the window's events) while the first question is out.
    std::optional<int> ReadValue(int number);

private:
    bool ReadTable(TPageTable& table, Result& result);
    bool ReadPresets(TPresetTable& table, Result& result);
    bool SendValue(int number, int value, Result& result);
    bool Step(int position, Result& result);

    TZr5Com& m_com;
    OperationHost& m_host;
    TBoardImage* m_image = nullptr;
};

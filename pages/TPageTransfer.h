#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class OperationHost;
class TBoardImage;
class TPageTable;
class TPresetTable;
class TZr5Com;

// Reads a whole page from the board or sends it, one parameter per row or
// preset entry, with the busy lamp, the progress bar and a cancel check after
// each. Each call returns false when it did not get through the page: the
// user cancelled, the link was closed or lost, or the board stopped
// answering. The caller then skips its closing step and prints no "Done.".
//
// A parameter whose reply does not come keeps the value it had (a read never
// writes the no-reply value into a row) and is counted; ReportEnd names the
// count instead of "Done.".
class TPageTransfer
{
public:
    // This many missing replies in a row stop the page: the board is gone
    // even though the cable still answers.
    static constexpr int kMaxMissedInRow = 5;

    TPageTransfer(TZr5Com& com, OperationHost& host);

    // Runs when a missing reply turns out to be a pulled cable. Without a
    // handler the loss is only reported and counted as ComErr.
    void SetLinkLostHandler(std::function<void()> handler) { m_linkLost = std::move(handler); }
    // Every answered read and every write whose reply came back is recorded
    // there as the board's value.
    void SetBoardImage(TBoardImage* image) { m_image = image; }

    // Column 2 of every data row := the board's value of the parameter in
    // column 0. A row without a parameter number is skipped with a warning.
    bool ReadTable(TPageTable& table, const QString& pageName);
    // Every data row's column 2 to its parameter, non-volatile; with rows,
    // only those data rows (the progress counts only them).
    bool SendTable(const TPageTable& table, const QString& pageName);
    bool SendTableRows(const TPageTable& table, const QString& pageName, const QList<int>& rows);
    // Selects the board's current preset (413 or 414) first, then reads all
    // 256 entries.
    bool ReadPresets(TPresetTable& table, int selectParameter, int selectedPreset);
    // All 256 entries, non-volatile; no preset selection is written.
    bool SendPresets(const TPresetTable& table);
    // Only the entries given (0 .. 255), in that order.
    bool SendPresetEntries(const TPresetTable& table, const QList<int>& entries);

    // Parameters of the last read or send whose reply did not come.
    int Unanswered() const { return m_unanswered; }
    // Closes a read or send that got through: progress back to 0, then
    // "Done." or, when parameters did not answer, a warning that counts them.
    void ReportEnd();

private:
    // False (with a console line) when there is no link to start on.
    bool Start(bool reading);
    bool SkipRow(const TPageTable& table, int row, const QString& pageName);
    // A reply came: the run of missing ones is over.
    void Answered() { m_missedInRow = 0; }
    // Counts a missing reply; false when the page has to stop because the
    // cable is gone or the board no longer answers at all.
    bool Missed();
    // The read loop of a table and of a preset side: count rows, parameterAt
    // gives a row's parameter (none: the row is passed over by skip), store
    // takes a row's value whenever the board answered.
    bool ReadRows(int count, const std::function<std::optional<int>(int)>& parameterAt,
                  const std::function<void(int, int)>& store, const std::function<void(int)>& skip);
    bool SendOne(int parameter, int value);

    TZr5Com& m_com;
    OperationHost& m_host;
    std::function<void()> m_linkLost;
    TBoardImage* m_image = nullptr;
    bool m_reading = true;
    int m_unanswered = 0;
    int m_missedInRow = 0;
};

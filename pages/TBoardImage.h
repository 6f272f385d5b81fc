#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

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
// board after a power cycle, may hold anything. While no board is there,
// nothing is compared and views show no marks.
class TBoardImage : public QObject
{
    Q_OBJECT

public:
    // While one lives, Changed waits and comes once at its end: a page of
    // 256 values repaints and recounts once, not 256 times.
    class Hold
    {
    public:
        explicit Hold(TBoardImage* image);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TBoardImage* m_image;
    };

    void Confirm(int parameter, int value);
    void Forget(int parameter);
    void Clear();
    // Clear, and whether a board is there to compare with from now on.
    void Reset(bool boardPresent);
    bool BoardPresent() const { return m_boardPresent; }

    std::optional<int> ValueOf(int parameter) const;

    // The one rule every mark and every Send Changed Params follows: the
    // board's value of parameter is unknown, or differs from value in the
    // bits of mask (a switch is one bit of its entry).
    bool Differs(int parameter, int value, int mask = ~0) const;
    // What a mark says the board holds: "board: 42", or "board: unknown"
    // without a value. shown gives the value as the control shows it.
    static QString BoardText(const std::optional<QString>& shown);
    QString BoardText(int parameter) const;

    // A data row differs when the board's value is unknown or not the row's
    // column 2. Rows without a parameter number name nothing on the board and
    // never differ.
    bool RowDiffers(const TPageTable& table, int row) const;
    // The data rows that differ, in table order.
    QList<int> ChangedRows(const TPageTable& table) const;
    // The preset entries (0 .. 255) that differ, in order.
    QList<int> ChangedEntries(const TPresetTable& table) const;

signals:
    // Any value became known, changed or unknown.
    void Changed();

private:
    QHash<int, int> m_values;
    void Touched();

    bool m_boardPresent = false;
    int m_holds = 0;
    bool m_changedWhileHeld = false;
};

#pragma once

#include <QString>

#include <functional>

class QCheckBox;
class QUndoStack;
class TBoardImage;
class TPageTable;
class TStringGrid;
class TZr5Com;

// The send of a single edit: the new value goes at once to the board
// parameter of the edited row, non-volatile when "Non-volatile Write" is
// ticked at that moment. Without a board nothing is sent, and a row that
// names no parameter number is never sent (it must not be taken for
// parameter 0).
//
// Every edit is also kept as an undo step, with the way it was sent, so that
// undoing it sends the old value exactly as the edit sent the new one.
class TLiveSend
{
public:
    void Bind(TZr5Com* com, const QCheckBox* nonVolatile);
    void SetUndoStack(QUndoStack* stack) { m_undo = stack; }
    QUndoStack* UndoStack() const { return m_undo; }

    // True when the value went to the board.
    bool Send(const TPageTable& table, int row, int value) const;
    bool SendAs(const TPageTable& table, int row, int value, bool nonVolatile) const;
    // Whether a send now would go to the board, and how.
    bool WouldSend(const TPageTable& table, int row) const;
    bool NonVolatile() const;

    // The cell (col, row) of grid held before and now holds something else;
    // sent tells whether the edit sent the row's value (as NonVolatile()
    // says). joinsPrevious: a later position of a slider drag, which joins
    // the step before it.
    // shown runs after an undo or redo wrote the cell.
    void Record(TStringGrid* grid, int col, int row, const QString& before, bool sent,
                bool joinsPrevious = false, std::function<void()> shown = {}) const;

    // A non-volatile write whose reply came back is what the board holds;
    // after a volatile one the board plays the value but may not keep it,
    // so "Send Changed Params" is to write it again.
    void SetBoardImage(TBoardImage* image) { m_image = image; }

private:
    TZr5Com* m_com = nullptr;
    const QCheckBox* m_nonVolatile = nullptr;
    QUndoStack* m_undo = nullptr;
    TBoardImage* m_image = nullptr;
};

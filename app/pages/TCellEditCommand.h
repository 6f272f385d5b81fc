#pragma once

#include <QString>
#include <QUndoCommand>

#include <functional>

class TPageTable;
class TStringGrid;

// One edit of a grid cell, by a value editor or by typing. Undo writes the
// old text back and, when the edit went to the board, sends the row's value
// again the way the edit did (same path, same non-volatile choice), so
// the board holds what the page shows; redo does the same with the new
// text. Positions passed while a slider is dragged fold into one step.
class TCellEditCommand : public QUndoCommand
{
public:
    struct Edit
    {
        TStringGrid* grid = nullptr;
        int col = 0;
        int row = 0;
        QString before;
        QString after;
        // Whether the edit sent the row's value, and how.
        bool sent = false;
        bool nonVolatile = false;
        // A later position of a slider drag: joins the step of the same cell
        // before it instead of making one of its own.
        bool joinsPrevious = false;
    };

    // How the edit's page sends a row: the value of row in table, to the
    // row's parameter, non-volatile or not.
    using Resend = std::function<void(const TPageTable& table, int row, bool nonVolatile)>;

    TCellEditCommand(const Edit& edit, Resend resend, std::function<void()> shown);

    void undo() override;
    void redo() override;
    int id() const override { return 0x43454c4c; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    void Apply(const QString& text);

    Edit m_edit;
    Resend m_resend;
    // Lets the value editors follow the restored cell.
    std::function<void()> m_shown;
    // Pushing runs redo once; the edit itself has already happened.
    bool m_pushed = false;
};

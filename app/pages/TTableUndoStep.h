#pragma once

#include <QUndoCommand>

#include <functional>

// A step that the caller knows how to take back and to make again: an
// import (the whole table before and after) or a preset control change (the
// preset tables before and after, and the control's live send).
class TTableUndoStep : public QUndoCommand
{
public:
    using Action = std::function<void()>;

    TTableUndoStep(const QString& text, Action undo, Action redo);

    // A step of key (a slider) that joins the previous step of the same key,
    // as the later positions of one drag do, folds into it: the first one's
    // undo, the last one's redo.
    void SetMerging(const void* key, bool joinsPrevious);

    void undo() override { m_undo(); }
    void redo() override;
    int id() const override { return m_key ? 0x54424c53 : -1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    Action m_undo;
    Action m_redo;
    const void* m_key = nullptr;
    bool m_joinsPrevious = false;
    // Pushing runs redo once; the step itself has already happened.
    bool m_pushed = false;
};

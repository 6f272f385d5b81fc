#include "TTableUndoStep.h"

TTableUndoStep::TTableUndoStep(const QString& text, Action undo, Action redo)
    : QUndoCommand(text), m_undo(std::move(undo)), m_redo(std::move(redo))
{
}

void TTableUndoStep::SetMerging(const void* key, bool joinsPrevious)
{
    m_key = key;
    m_joinsPrevious = joinsPrevious;
}

void TTableUndoStep::redo()
{
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    m_redo();
}

bool TTableUndoStep::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const TTableUndoStep*>(other);
    if (!next->m_joinsPrevious || next->m_key != m_key)
        return false;
    m_redo = next->m_redo;
    return true;
}

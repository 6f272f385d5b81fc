#include "TCellEditCommand.h"

#include "TPageTable.h"
#include "TStringGrid.h"

namespace {

QString StepText(const TStringGrid* grid, int col, int row)
{
    const TPageTable* table = grid->Table();
    const QString name = table ? table->cell(1, row).trimmed() : QString();
    const QString what = name.isEmpty() ? QStringLiteral("row %1").arg(row) : name;
    if (col == TPageTable::valueColumn)
        return QStringLiteral("Edit %1").arg(what);
    return QStringLiteral("Edit %1, column %2").arg(what).arg(col);
}

} // namespace

TCellEditCommand::TCellEditCommand(const Edit& edit, Resend resend, std::function<void()> shown)
    : QUndoCommand(StepText(edit.grid, edit.col, edit.row)), m_edit(edit),
      m_resend(std::move(resend)), m_shown(std::move(shown))
{
}

void TCellEditCommand::undo()
{
    Apply(m_edit.before);
}

void TCellEditCommand::redo()
{
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    Apply(m_edit.after);
}

bool TCellEditCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const TCellEditCommand*>(other);
    const Edit& e = next->m_edit;
    if (!e.joinsPrevious || e.grid != m_edit.grid || e.col != m_edit.col || e.row != m_edit.row ||
        e.sent != m_edit.sent || e.nonVolatile != m_edit.nonVolatile)
        return false;
    m_edit.after = e.after;
    return true;
}

void TCellEditCommand::Apply(const QString& text)
{
    TStringGrid* grid = m_edit.grid;
    grid->SetCell(m_edit.col, m_edit.row, text);
    const TPageTable* table = grid->Table();
    if (m_edit.sent && table && m_resend)
        m_resend(*table, m_edit.row, m_edit.nonVolatile);
    if (m_shown)
        m_shown();
}

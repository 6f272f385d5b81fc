#include "TLiveSend.h"

#include "TBoardImage.h"
#include "TCellEditCommand.h"
#include "TPageTable.h"
#include "TStringGrid.h"
#include "TZr5Com.h"

#include <QCheckBox>
#include <QUndoStack>

#include <optional>

void TLiveSend::Bind(TZr5Com* com, const QCheckBox* nonVolatile)
{
    m_com = com;
    m_nonVolatile = nonVolatile;
}

bool TLiveSend::Send(const TPageTable& table, int row, int value) const
{
    return SendAs(table, row, value, NonVolatile());
}

bool TLiveSend::SendAs(const TPageTable& table, int row, int value, bool nonVolatile) const
{
    if (!WouldSend(table, row))
        return false;
    const int number = *table.ParameterNumberOf(row);
    QString reply = TZr5Com::NoReply;
    m_com->SetParam(number, value, nonVolatile, reply);
    if (m_image) {
        if (nonVolatile && reply != TZr5Com::NoReply)
            m_image->Confirm(number, value);
        else
            m_image->Forget(number);
    }
    return true;
}

bool TLiveSend::WouldSend(const TPageTable& table, int row) const
{
    return m_com && m_com->Connected() && table.ParameterNumberOf(row).has_value();
}

bool TLiveSend::NonVolatile() const
{
    return m_nonVolatile && m_nonVolatile->isChecked();
}

void TLiveSend::Record(TStringGrid* grid, int col, int row, const QString& before, bool sent,
                       bool joinsPrevious, std::function<void()> shown) const
{
    if (!m_undo || !grid)
        return;
    const QString after = grid->Cell(col, row);
    if (after == before)
        return;
    TCellEditCommand::Edit edit;
    edit.grid = grid;
    edit.col = col;
    edit.row = row;
    edit.before = before;
    edit.after = after;
    edit.sent = sent;
    edit.nonVolatile = NonVolatile();
    edit.joinsPrevious = joinsPrevious;
    auto resend = [this](const TPageTable& table, int row, bool nonVolatile) {
        SendAs(table, row, table.CellInt(TPageTable::valueColumn, row), nonVolatile);
    };
    m_undo->push(new TCellEditCommand(edit, resend, std::move(shown)));
}

#include "TLiveSend.h"

#include "TBoardImage.h"
#include "TPageTable.h"
#include "TZr5Com.h"

#include <QCheckBox>

#include <optional>

void TLiveSend::Bind(TZr5Com* com, const QCheckBox* nonVolatile)
{
    m_com = com;
    m_nonVolatile = nonVolatile;
}

void TLiveSend::Send(const TPageTable& table, int row, int value) const
{
    if (!m_com || !m_com->Connected())
        return;
    const std::optional<int> number = table.ParameterNumberOf(row);
    if (!number)
        return;
    const bool nonVolatile = m_nonVolatile && m_nonVolatile->isChecked();
    QString reply = TZr5Com::NoReply;
    m_com->SetParam(*number, value, nonVolatile, reply);
    if (!m_image)
        return;
    if (nonVolatile && reply != TZr5Com::NoReply)
        m_image->Confirm(*number, value);
    else
        m_image->Forget(*number);
}

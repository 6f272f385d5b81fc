#include "TBoardImage.h"

#include "TPageTable.h"
#include "TPresetTable.h"

TBoardImage::Hold::Hold(TBoardImage* image) : m_image(image)
{
    if (m_image)
        ++m_image->m_holds;
}

TBoardImage::Hold::~Hold()
{
    if (!m_image || --m_image->m_holds > 0 || !m_image->m_changedWhileHeld)
        return;
    m_image->m_changedWhileHeld = false;
    emit m_image->Changed();
}

void TBoardImage::Touched()
{
    if (m_holds > 0)
        m_changedWhileHeld = true;
    else
        emit Changed();
}

void TBoardImage::Confirm(int parameter, int value)
{
    const auto it = m_values.constFind(parameter);
    if (it != m_values.constEnd() && *it == value)
        return;
    m_values.insert(parameter, value);
    Touched();
}

void TBoardImage::Forget(int parameter)
{
    if (m_values.remove(parameter) == 0)
        return;
    Touched();
}

void TBoardImage::Clear()
{
    m_values.clear();
    Touched();
}

void TBoardImage::Reset(bool boardPresent)
{
    m_boardPresent = boardPresent;
    Clear();
}

std::optional<int> TBoardImage::ValueOf(int parameter) const
{
    const auto it = m_values.constFind(parameter);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool TBoardImage::Differs(int parameter, int value, int mask) const
{
    const std::optional<int> board = ValueOf(parameter);
    return !board || (*board & mask) != (value & mask);
}

QString TBoardImage::BoardText(const std::optional<QString>& shown)
{
    return QStringLiteral("board: %1").arg(shown ? *shown : QStringLiteral("unknown"));
}

QString TBoardImage::BoardText(int parameter) const
{
    const std::optional<int> board = ValueOf(parameter);
    return BoardText(board ? std::optional<QString>(QString::number(*board)) : std::nullopt);
}

bool TBoardImage::RowDiffers(const TPageTable& table, int row) const
{
    if (row < 1 || row > table.dataRowCount())
        return false;
    const std::optional<int> parameter = table.ParameterNumberOf(row);
    if (!parameter)
        return false;
    return Differs(*parameter, table.CellInt(TPageTable::valueColumn, row));
}

QList<int> TBoardImage::ChangedRows(const TPageTable& table) const
{
    QList<int> rows;
    for (int row = 1; row <= table.dataRowCount(); ++row)
        if (RowDiffers(table, row))
            rows.append(row);
    return rows;
}

QList<int> TBoardImage::ChangedEntries(const TPresetTable& table) const
{
    QList<int> entries;
    for (int i = 0; i < TPresetTable::entryCount; ++i)
        if (Differs(table.parameterOf(i), table.at(i)))
            entries.append(i);
    return entries;
}

#include "TPageTableModel.h"

#include "TBoardImage.h"
#include "TPageTable.h"

TPageTableModel::TPageTableModel(TPageTable* table, int fixedColumns, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_fixedColumns(fixedColumns),
      m_rows(TableRows()), m_columns(TableColumns())
{
}

void TPageTableModel::SetTable(TPageTable* table)
{
    m_table = table;
    TableChanged();
}

int TPageTableModel::TableRows() const
{
    return m_table ? m_table->dataRowCount() : 0;
}

int TPageTableModel::TableColumns() const
{
    return m_table ? m_table->columnCount() : 0;
}

void TPageTableModel::TableChanged()
{
    // Rows before columns, the order a grid that is given a new size takes.
    const int rows = TableRows();
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    const int columns = TableColumns();
    if (columns > m_columns) {
        beginInsertColumns(QModelIndex(), m_columns, columns - 1);
        m_columns = columns;
        endInsertColumns();
    } else if (columns < m_columns) {
        beginRemoveColumns(QModelIndex(), columns, m_columns - 1);
        m_columns = columns;
        endRemoveColumns();
    }
    if (m_columns == 0)
        return;
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

void TPageTableModel::CellChanged(int column, int row)
{
    if (column < 0 || column >= m_columns || row < 0 || row > m_rows)
        return;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
        return;
    }
    const QModelIndex changed = index(row - 1, column);
    emit dataChanged(changed, changed);
}

int TPageTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TPageTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TPageTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_table || !index.isValid())
        return QVariant();
    // A comment is often longer than its column shows.
    if (role == Qt::ToolTipRole &&
        m_table->cell(index.column(), 0)
                .trimmed()
                .compare(QLatin1String("Comment"), Qt::CaseInsensitive) == 0) {
        const QString comment = m_table->cell(index.column(), index.row() + 1).trimmed();
        return comment.isEmpty() ? QVariant() : QVariant(comment);
    }
    if (role == Qt::ToolTipRole || role == BoardDiffersRole)
        return index.column() == TPageTable::valueColumn ? BoardData(index.row() + 1, role)
                                                         : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return m_table->cell(index.column(), index.row() + 1);
}

bool TPageTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_table || !index.isValid() || role != Qt::EditRole || index.column() < m_fixedColumns)
        return false;
    if (!m_table->setCell(index.column(), index.row() + 1, value.toString()))
        return false;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TPageTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() < m_fixedColumns)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TPageTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!m_table || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_table->cell(section, 0);
}

void TPageTableModel::SetBoardImage(const TBoardImage* image)
{
    disconnect(m_imageChanged);
    m_image = image;
    // What the board holds shows in the value column only.
    const auto repaint = [this] {
        if (m_rows > 0 && m_columns > TPageTable::valueColumn)
            emit dataChanged(index(0, TPageTable::valueColumn),
                             index(m_rows - 1, TPageTable::valueColumn),
                             {Qt::ToolTipRole, BoardDiffersRole});
    };
    if (m_image)
        m_imageChanged = connect(m_image, &TBoardImage::Changed, this, repaint);
    repaint();
}

QVariant TPageTableModel::BoardData(int row, int role) const
{
    if (!m_image || !m_image->BoardPresent())
        return QVariant();
    const std::optional<int> parameter = m_table->ParameterNumberOf(row);
    if (!parameter)
        return QVariant();
    if (role == BoardDiffersRole)
        return m_image->RowDiffers(*m_table, row);
    return m_image->BoardText(*parameter);
}

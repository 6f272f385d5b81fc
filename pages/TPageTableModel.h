#pragma once

#include <QAbstractTableModel>

class TBoardImage;
class TPageTable;

// A page table as a grid shows it, read straight from the table: the model
// keeps no cells of its own. Row 0 of the table (the titles) is the
// horizontal header, so model row r is table row r + 1. The leftmost
// fixedColumns columns are shown but can be neither selected nor edited.
//
// The table is also changed by others (file loads, page reads, lookups by
// parameter number). Views read such a change on their next paint; whoever
// makes it tells the model with CellChanged or TableChanged so that views
// repaint at once and take a new shape.
class TPageTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    TPageTableModel(TPageTable* table, int fixedColumns, QObject* parent = nullptr);

    // With a board there, a value cell whose board value differs or is
    // unknown reads true in BoardDiffersRole, and every value cell's tooltip
    // says what the board holds ("board: 42", "board: unknown").
    static constexpr int BoardDiffersRole = Qt::UserRole + 1;
    void SetBoardImage(const TBoardImage* image);

    TPageTable* Table() const { return m_table; }
    // Shows another table. Rows and columns both tables have stay where they
    // are (with a view's selection and column widths); the rest are inserted
    // or removed, never reset.
    void SetTable(TPageTable* table);
    int FixedColumns() const { return m_fixedColumns; }

    // The table may have a new shape and any cell may be new.
    void TableChanged();
    // One cell changed; row counts the way the table does (0 is the title).
    void CellChanged(int column, int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // An editor's text into the table; refused for a fixed column.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    int TableRows() const;
    int TableColumns() const;

    QVariant BoardData(int row, int role) const;

    TPageTable* m_table;
    const TBoardImage* m_image = nullptr;
    QMetaObject::Connection m_imageChanged;
    int m_fixedColumns;
    // The shape the views were last told of. A table that has grown or
    // shrunk since is shown in this shape until TableChanged.
    int m_rows = 0;
    int m_columns = 0;
};

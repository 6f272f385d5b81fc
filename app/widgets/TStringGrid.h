#pragma once

#include "TPageTable.h"

#include <QPersistentModelIndex>
#include <QTableView>

#include <functional>

class TPageTableModel;
class TStringGridDelegate;

// A text grid counted the way the page tables count: row 0 is the title row
// (shown as the fixed column header, so it stays in view while the data
// rows scroll) and data rows start at 1. The leftmost fixedCols columns are
// shown but never selected or typed into: neither the mouse nor the keyboard
// can make one of them the selected cell.
//
// Bound to a page table, the grid shows that table itself, through a model
// that keeps no copy: SetCell and text the user types write the table, so
// the table stays the one truth that page reads, sends and exports use.
// Until a table is bound the grid shows blank cells of the size it was
// made with.
class TStringGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 20;

    TStringGrid(const QString& name, int rowCount, int colCount, int fixedCols, int defaultColWidth,
                QWidget* parent = nullptr);

    // Including the title row.
    int RowCount() const;
    int ColCount() const;
    int FixedCols() const { return m_fixedCols; }

    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int width) { setColumnWidth(col, width); }

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // The bound table's cell was written by someone else: show it now.
    void CellChanged(int col, int row);

    // The selected cell; row 0 when nothing is selected.
    int Row() const { return currentIndex().row() + 1; }
    int Col() const { return currentIndex().column(); }
    // Selects row, keeping the selected column. Like a user's move, this
    // emits currentCellChanged when the selection changes.
    void SetRow(int row);
    // The cell's rectangle in the coordinates of the viewport.
    QRect CellRect(int col, int row) const;

    // Why text may not stand in the cell; empty when it may. Asked when a
    // cell editor closes with text other than the cell held before.
    using ValueCheck = std::function<QString(int col, int row, const QString& text)>;
    void SetValueCheck(ValueCheck check) { m_valueCheck = std::move(check); }
    // A cell editor is open: the user is typing into the grid.
    bool IsEditing() const { return m_editIndex.isValid(); }
    // Closes an open cell editor as leaving the cell would: the typed text
    // is checked and kept, or refused and the cell given back its text.
    void FinishEditing();
    // What the cell held when its editor opened; while EditCommitted is
    // being handled, the text the edit replaced.
    const QString& TextBeforeEdit() const { return m_textBeforeEdit; }

    void BindTable(TPageTable* table);
    TPageTable* Table() const { return m_table; }
    // The bound table changed as a whole (a file, a page read): the grid
    // takes its size and shows every cell again. Emits nothing: a reload is
    // no selection or edit by the user.
    void ShowTable();

signals:
    // The user clicked the cell (0-based row of the data rows).
    void cellClicked(int row, int column);
    // The selected cell moved, by the user or by code (0-based data rows;
    // -1 for none).
    void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    // After every change the user makes to the text of an open cell editor;
    // the bound table already holds text.
    void SetEditText(int col, int row, const QString& text);
    // The cell editor closed, committed or not; text is what the cell holds
    // now, and so does the bound table.
    void EditorClosed(int col, int row, const QString& text);
    // Emitted just before EditorClosed when the editor left other text in
    // the cell than it held before and the value check let it stand. Text
    // the check refuses is put back instead (the table holds what it held
    // before the editor opened), and the main window's status line shows
    // the reason; EditorClosed then carries the text put back.
    void EditCommitted(int col, int row, const QString& text);
    // A character typed while the grid has the focus, before the grid acts
    // on it; Enter that closes a cell editor counts as one (code 13).
    void KeyPress(QChar key);
    // The grid scrolled.
    void TopLeftChanged();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool IsFixedAt(const QPoint& viewportPos) const;
    void SelectFirstCell();

    int m_fixedCols;
    // What an unbound grid shows; never written to a file or the board.
    TPageTable m_blank;
    TPageTable* m_table = nullptr;
    TPageTableModel* m_model;
    TStringGridDelegate* m_delegate;
    QPersistentModelIndex m_editIndex;
    QString m_textBeforeEdit;
    bool m_editCommitted = false;
    ValueCheck m_valueCheck;
};

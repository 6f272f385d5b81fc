#include "TStringGrid.h"

#include "TPageTableModel.h"
#include "TStringGridDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>

TStringGrid::TStringGrid(const QString& name, int rowCount, int colCount, int fixedCols,
                         int defaultColWidth, QWidget* parent)
    : QTableView(parent), m_fixedCols(fixedCols), m_blank(qMax(1, rowCount), colCount),
      m_model(new TPageTableModel(&m_blank, fixedCols, this)),
      m_delegate(new TStringGridDelegate(this))
{
    setObjectName(name);
    // The headers take their shape before the model comes: a visible
    // vertical header would measure every row's number at setModel, and
    // section sizes set afterwards would resize every section again.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(defaultColWidth);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    setItemDelegate(m_delegate);
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);

    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit cellClicked(index.row(), index.column()); });
    connect(m_delegate, &TStringGridDelegate::TextEdited, this,
            [this](const QModelIndex& index, const QString& text) {
                if (!index.isValid())
                    return;
                // Into the table only: the open editor covers the cell, and
                // telling the view would put the text back into the editor
                // under the user's cursor. The cell is shown when the
                // editor closes.
                m_model->Table()->setCell(index.column(), index.row() + 1, text);
                emit SetEditText(index.column(), index.row() + 1, text);
            });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { emit TopLeftChanged(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { emit TopLeftChanged(); });
}

int TStringGrid::RowCount() const
{
    return m_model->rowCount() + 1;
}

int TStringGrid::ColCount() const
{
    return m_model->columnCount();
}

QString TStringGrid::Cell(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return QString();
    return m_model->Table()->cell(col, row);
}

void TStringGrid::SetCell(int col, int row, const QString& text)
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return;
    m_model->Table()->setCell(col, row, text);
    m_model->CellChanged(col, row);
}

void TStringGrid::CellChanged(int col, int row)
{
    m_model->CellChanged(col, row);
}

void TStringGrid::SetRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    const int col = Col() >= m_fixedCols ? Col() : m_fixedCols;
    setCurrentIndex(m_model->index(row - 1, qMin(col, ColCount() - 1)));
}

QRect TStringGrid::CellRect(int col, int row) const
{
    return visualRect(m_model->index(row - 1, col));
}

void TStringGrid::BindTable(TPageTable* table)
{
    m_table = table;
    const QSignalBlocker quiet(this);
    // Rows and columns both tables have are kept, and with them the
    // column widths set so far.
    m_model->SetTable(table ? table : &m_blank);
    SelectFirstCell();
}

void TStringGrid::ShowTable()
{
    if (!m_table)
        return;
    const QSignalBlocker quiet(this);
    m_model->TableChanged();
    SelectFirstCell();
}

void TStringGrid::SelectFirstCell()
{
    // The first cell a user could select, as a fresh grid shows it.
    if (!currentIndex().isValid() && m_model->rowCount() > 0 && ColCount() > m_fixedCols)
        setCurrentIndex(m_model->index(0, m_fixedCols));
}

bool TStringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool wasEditing = m_editIndex.isValid();
    // Read before the editor opens: a key that opens it lands in it, and so
    // in the table, before QTableView::edit returns.
    const QString before = wasEditing ? QString() : Cell(index.column(), index.row() + 1);
    const bool editing = QTableView::edit(index, trigger, event);
    if (editing && state() == EditingState) {
        m_editIndex = index;
        if (!wasEditing) {
            m_textBeforeEdit = before;
            m_editCommitted = false;
        }
    }
    return editing;
}

void TStringGrid::commitData(QWidget* editor)
{
    QTableView::commitData(editor);
    if (m_editIndex.isValid())
        m_editCommitted = true;
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QPersistentModelIndex index = m_editIndex;
    const bool committed = m_editCommitted;
    m_editIndex = QPersistentModelIndex();
    m_editCommitted = false;
    QTableView::closeEditor(editor, hint);
    if (!index.isValid())
        return;
    // The table has held the typed text since the last key. A committed
    // editor leaves it there; any other close means the text before.
    const int col = index.column();
    const int row = index.row() + 1;
    QString text = committed ? Cell(col, row) : m_textBeforeEdit;
    if (text != m_textBeforeEdit) {
        const QString fault = m_valueCheck ? m_valueCheck(col, row, text) : QString();
        if (fault.isEmpty()) {
            emit EditCommitted(col, row, text);
        } else {
            // The cell goes back, so that page and board keep telling the
            // same story; the user sees why in the status line.
            text = m_textBeforeEdit;
            if (auto* mainWindow = qobject_cast<QMainWindow*>(window()))
                mainWindow->statusBar()->showMessage(fault);
        }
    }
    SetCell(col, row, text);
    emit EditorClosed(col, row, text);
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        emit KeyPress(QChar(13));
}

void TStringGrid::FinishEditing()
{
    if (!m_editIndex.isValid())
        return;
    QWidget* editor = indexWidget(m_editIndex);
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
}

QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = QTableView::moveCursor(cursorAction, modifiers);
    if (!target.isValid() || target.column() >= m_fixedCols)
        return target;
    if (ColCount() <= m_fixedCols)
        return currentIndex();
    return m_model->index(target.row(), m_fixedCols);
}

void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    if (!event->text().isEmpty())
        emit KeyPress(event->text().at(0));
    QTableView::keyPressEvent(event);
}

bool TStringGrid::IsFixedAt(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() && index.column() < m_fixedCols;
}

void TStringGrid::mousePressEvent(QMouseEvent* event)
{
    if (IsFixedAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (IsFixedAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (IsFixedAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

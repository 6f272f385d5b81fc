#include "TMidiCCPage.h"

#include "TCellEditCommand.h"
#include "TColumnFit.h"
#include "TControls.h"
#include "THint.h"
#include "TItemChoice.h"
#include "TMidiCCListDelegate.h"
#include "TMidiCCRow.h"
#include "TPageCheck.h"
#include "TPageModel.h"
#include "TStringGrid.h"
#include "TZr5Com.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QUndoStack>

TMidiCCPage::TMidiCCPage(QWidget* parent)
    : QWidget(parent), m_grid(new TStringGrid("StringGrid3", 129, 4, 2, kTargetNameWidth, this)),
      m_list(new QListWidget(this)),
      m_editMidiRec(TControls::ReadOnlyEdit(this, "EditMidiRec", QString(),
                                            "Last MIDI control change received")),
      m_gauge(new QProgressBar(this)), m_hint(TControls::Label(this, "MIDIccHint", "Description")),
      m_gridChoice(new TItemChoice(m_grid)), m_listChoice(new TItemChoice(m_list))
{
    setObjectName("TabSheet3");
    THint::Apply(m_grid, "MIDI CC translation table - Enter ZR5 parameter number");
    m_grid->SetColWidth(1, 186);

    m_list->setObjectName("MidiCCListBox");
    QFont small = m_list->font();
    small.setPixelSize(11);
    m_list->setFont(small);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new TMidiCCListDelegate(m_list));

    m_gauge->setObjectName("GaugeMIDIdata");
    m_gauge->setRange(0, 127);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(false);
    QPalette gaugeColours = m_gauge->palette();
    gaugeColours.setColor(QPalette::Highlight, QColor(0, 128, 128));
    gaugeColours.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    gaugeColours.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
    m_gauge->setPalette(gaugeColours);

    m_hint->setMinimumWidth(300);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_grid, 0, 0, 5, 1);
    layout->addWidget(m_list, 0, 1);
    layout->addWidget(m_editMidiRec, 1, 1);
    layout->addWidget(TControls::Label(this, "LabelMidiData", "MIDI data received"), 2, 1);
    layout->addWidget(m_gauge, 3, 1);
    layout->addWidget(m_hint, 5, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(0, 1);

    connect(m_grid, &TStringGrid::currentCellChanged, m_gridChoice, &TItemChoice::CurrentChanged);
    connect(m_grid, &TStringGrid::cellClicked, m_gridChoice, &TItemChoice::Clicked);
    connect(m_gridChoice, &TItemChoice::Chosen, this, &TMidiCCPage::StringGrid3Click);
    connect(m_grid, &TStringGrid::SetEditText, this, &TMidiCCPage::StringGrid3SetEditText);
    connect(m_grid, &TStringGrid::EditorClosed, this, &TMidiCCPage::StringGrid3SetEditText);
    // A typed target has gone out by key already, while a board listened.
    connect(m_grid, &TStringGrid::EditCommitted, this, [this](int col, int row) {
        RecordEdit(col, row, m_grid->TextBeforeEdit(), m_com && m_com->Connected());
    });

    connect(m_list, &QListWidget::currentRowChanged, m_listChoice, &TItemChoice::CurrentChanged);
    connect(m_list, &QListWidget::itemClicked, m_listChoice, &TItemChoice::Clicked);
    connect(m_listChoice, &TItemChoice::Chosen, this, &TMidiCCPage::MidiCCListBoxClick);

    // A table shown anew (a file, a page read, a restore) gets its target
    // names and the width they need.
    connect(m_grid->model(), &QAbstractItemModel::headerDataChanged, this, [this] {
        if (!m_refreshingNames)
            ShowTargetNames();
    });

    // After the choice filters, so that this one sees every press first.
    m_grid->viewport()->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

bool TMidiCCPage::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressed = true;
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
        m_pressed = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool TMidiCCPage::UserAtWork() const
{
    return m_grid->IsEditing() || m_pressed;
}

void TMidiCCPage::Bind(TPageModel* model)
{
    m_model = model;
    m_grid->BindTable(model ? &model->midiCC() : nullptr);
    m_grid->SetValueCheck([model](int col, int row, const QString& text) {
        if (!model || col != TPageTable::valueColumn)
            return QString();
        return TPageCheck::ValueFault(TPageCheck::Page::MidiCC, model->midiCC(), row, text);
    });
    ShowMidiTargets();
}

void TMidiCCPage::SetBoard(TZr5Com* com, const QCheckBox* nonVolatile)
{
    m_com = com;
    m_nonVolatile = nonVolatile;
}

void TMidiCCPage::ShowMidiTargets()
{
    // Filling the list is no choice of the user's.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    if (m_model)
        m_list->addItems(m_model->midiTargets().displayNames());
    // The names of the targets may have changed with the list.
    ShowTargetNames();
}

void TMidiCCPage::ShowTargetName(int row)
{
    if (!m_model)
        return;
    const int col =
        TColumnFit::ColumnTitled(m_model->midiCC(), QString::fromLatin1(kTargetNameTitle));
    if (NameTarget(*m_model, col, row))
        m_grid->CellChanged(col, row);
}

bool TMidiCCPage::NameTarget(TPageModel& model, int col, int row)
{
    TPageTable& table = model.midiCC();
    // Only a column the file calls so: another file may use it otherwise.
    if (col <= TPageTable::valueColumn || row < 1 || row > table.dataRowCount())
        return false;
    const TMidiTargetList& targets = model.midiTargets();
    const int index = targets.indexOfTarget(table.cell(TPageTable::valueColumn, row));
    const QString name = index >= 0 ? targets.displayName(index) : QString();
    if (table.cell(col, row) == name)
        return false;
    table.setCell(col, row, name);
    return true;
}

void TMidiCCPage::NameTargets(TPageModel& model)
{
    const int col = TColumnFit::ColumnTitled(model.midiCC(), QString::fromLatin1(kTargetNameTitle));
    for (int row = 1; row <= model.midiCC().dataRowCount(); ++row)
        NameTarget(model, col, row);
}

void TMidiCCPage::ShowTargetNames()
{
    if (!m_model)
        return;
    m_refreshingNames = true;
    for (int row = 1; row <= m_model->midiCC().dataRowCount(); ++row)
        ShowTargetName(row);
    m_refreshingNames = false;
    TColumnFit::FitTitled(*m_grid, QString::fromLatin1(kTargetNameTitle), kTargetNameWidth);
}

void TMidiCCPage::StringGrid3Click()
{
    if (ShowRow())
        SendRow(m_grid->Row(), m_nonVolatile && m_nonVolatile->isChecked());
}

bool TMidiCCPage::ShowRow()
{
    const int row = m_grid->Row();
    if (!m_model || row < 1)
        return false;
    const TMidiCCRow::Step step =
        TMidiCCRow::Describe(m_model->midiCC(), m_model->midiTargets(), row);
    {
        // Showing the row's target is no list choice.
        const QSignalBlocker quiet(m_list);
        if (step.listIndex >= 0 && step.listIndex < m_list->count()) {
            m_list->setCurrentRow(step.listIndex);
            m_list->scrollToItem(m_list->item(step.listIndex));
        } else {
            m_list->setCurrentRow(-1);
            m_list->clearSelection();
        }
    }
    m_hint->setText(step.hint);
    return true;
}

bool TMidiCCPage::SendRow(int row, bool nonVolatile)
{
    if (!m_model || !m_com || !m_com->Connected())
        return false;
    // Text that is no target (a half-typed word, a number past the last
    // parameter) is never written as the 0 it reads as.
    const QString target = m_model->midiCC().cell(TPageTable::valueColumn, row);
    if (!TPageCheck::ValueFault(TPageCheck::Page::MidiCC, m_model->midiCC(), row, target).isEmpty())
        return false;
    const TMidiCCRow::Step step =
        TMidiCCRow::Describe(m_model->midiCC(), m_model->midiTargets(), row);
    if (!step.parameter)
        return false;
    m_com->SetParam(*step.parameter, step.value, nonVolatile);
    return true;
}

void TMidiCCPage::RecordEdit(int col, int row, const QString& before, bool sent)
{
    if (!m_undo || m_grid->Cell(col, row) == before)
        return;
    TCellEditCommand::Edit edit;
    edit.grid = m_grid;
    edit.col = col;
    edit.row = row;
    edit.before = before;
    edit.after = m_grid->Cell(col, row);
    edit.sent = sent;
    edit.nonVolatile = m_nonVolatile && m_nonVolatile->isChecked();
    auto resend = [this](const TPageTable&, int at, bool nonVolatile) { SendRow(at, nonVolatile); };
    m_undo->push(new TCellEditCommand(edit, resend, [this] { ShowRow(); }));
}

void TMidiCCPage::StringGrid3SetEditText(int col, int row, const QString& text)
{
    Q_UNUSED(text);
    // A new target gets its name; text typed into another cell stays.
    if (col == TPageTable::valueColumn)
        ShowTargetName(row);
    // The grid has written the text into the table already; the step reads
    // the selected row's target, whichever cell was typed into.
    StringGrid3Click();
}

void TMidiCCPage::MidiCCListBoxClick()
{
    const int index = m_list->currentRow();
    const int row = m_grid->Row();
    if (!m_model || index < 0 || row < 1)
        return;
    const QString before = m_grid->Cell(TPageTable::valueColumn, row);
    m_grid->SetCell(TPageTable::valueColumn, row, m_model->midiTargets().targetAt(index));
    ShowTargetName(row);
    if (ShowRow()) {
        const bool sent = SendRow(row, m_nonVolatile && m_nonVolatile->isChecked());
        RecordEdit(TPageTable::valueColumn, row, before, sent);
    }
}

bool TMidiCCPage::MidiMonitorQuery()
{
    if (!m_com)
        return true;
    const QString reply = m_com->QueryParam(TMidiMonitor::kQueryParam);
    // A silent board still reads as the value the protocol gives a missing
    // reply; from a pulled cable every poll would show it as news.
    if (reply == TZr5Com::NoReply && m_com->DeviceLost())
        return false;
    MidiMonitorStep(TZr5Com::ParseIntReply(reply));
    return true;
}

void TMidiCCPage::MidiMonitorStep(int reply)
{
    const int lastRow = m_model ? m_model->midiCC().dataRowCount() : 0;
    const TMidiMonitor::Step step = m_monitor.Take(reply, lastRow);
    m_editMidiRec->setText(step.text);
    if (step.row < 1)
        return;
    m_gauge->setValue(step.value);
    // While the user types into a cell or is choosing a row or target, a
    // moved controller must not take the selection: the rest of the typing
    // or the choice would land on its row, and each jump is a write.
    if (UserAtWork())
        return;
    // A row that is not selected yet runs the row step, write included.
    m_grid->SetRow(step.row);
}

#include "TPageReadSend.h"

#include "OperationHost.h"
#include "TBoardImage.h"
#include "TClickPanel.h"
#include "TCompareDialog.h"
#include "TFileDialogs.h"
#include "TLiveSend.h"
#include "TMainMenu.h"
#include "TMidiCCPage.h"
#include "TOperationGuard.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TPageImportExport.h"
#include "TPageModel.h"
#include "TPageTransfer.h"
#include "TPresetFile.h"
#include "TPresetPages.h"
#include "TRotaryPage.h"
#include "TStringGrid.h"
#include "TTabChoice.h"
#include "TTableUndoStep.h"
#include "TValueEditors.h"
#include "TZr5Com.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QUndoStack>

namespace {
const QString kOrganName = QStringLiteral("Organ");
const QString kRotaryName = QStringLiteral("Rotary");
const QString kMidiCCName = QStringLiteral("MIDI CC");
const QString kTakeBoard = QStringLiteral("Take Board Values");
const QString kTakeFile = QStringLiteral("Take File Values");
const QString kSendFile = QStringLiteral("Send File Values");

QString EntryName(int entry)
{
    return QStringLiteral("Preset %1 entry %2")
        .arg(entry / TPresetTable::entriesPerPreset)
        .arg(entry % TPresetTable::entriesPerPreset);
}
} // namespace

TPageReadSend::TPageReadSend(TPageArea& area, TMainMenu& menu, TPresetPages& presets, TZr5Com& com,
                             TPageModel& pages, OperationHost& host,
                             const TOperationGuard& operations, TNamedGuard guard,
                             std::function<void()> linkLost)
    : m_area(area), m_presets(presets), m_com(com), m_pages(pages), m_host(host),
      m_operations(operations), m_guard(std::move(guard)), m_linkLost(std::move(linkLost))
{
    setObjectName("PageReadSend");
    Connect(menu);
}

void TPageReadSend::Connect(TMainMenu& menu)
{
    // Each menu item does what its button does, and only while the button
    // can be pressed: without a board nothing is read or sent. The compares
    // need the board as a page read does, for the dialog sends from there.
    struct Command
    {
        QString name;
        QPushButton* button;
        QAction* item;
        const QPushButton* gate;
        void (TPageReadSend::*run)();
    };
    const Command commands[] = {
        {QStringLiteral("Get Params"), m_area.ReadAll(), menu.ReadParamstoPage(), m_area.ReadAll(),
         &TPageReadSend::ReadAllClick},
        {QStringLiteral("Send Params"), m_area.SendAll(), menu.SendParamsfromPage(),
         m_area.SendAll(), &TPageReadSend::SendAllClick},
        {QStringLiteral("Send Changed Params"), m_area.SendChanged(), menu.SendChangedfromPage(),
         m_area.SendChanged(), &TPageReadSend::SendChangedClick},
        {QStringLiteral("Compare with Board"), nullptr, menu.CompareWithBoard(), m_area.ReadAll(),
         &TPageReadSend::CompareWithBoardClick},
        {QStringLiteral("Compare with File"), nullptr, menu.CompareWithFile(), m_area.ReadAll(),
         &TPageReadSend::CompareWithFileClick},
    };
    for (const Command& command : commands) {
        const auto run = [this, name = command.name, body = command.run] {
            m_guard(name, [this, body] {
                m_area.FinishEditing();
                (this->*body)();
            });
        };
        if (command.button)
            connect(command.button, &QPushButton::clicked, this, run);
        connect(command.item, &QAction::triggered, this, [gate = command.gate, run] {
            if (gate->isEnabled())
                run();
        });
    }

    auto* tabChoice = new TTabChoice(m_area.PageControl1());
    connect(tabChoice, &TTabChoice::TabChosen, this, [this] {
        // The tab shown plays its preset on the board; not in the middle of
        // another operation's exchanges. Quietly: a tab is no command. The
        // editors and page buttons follow the tab all the same: an editor
        // left over another page would still write to its own.
        if (!m_operations.Busy())
            m_guard(QStringLiteral("tab change"), [this] { PageControl1Change(); });
        else
            ShowTabControls();
    });
}

int TPageReadSend::ShownTab() const
{
    return m_area.PageControl1()->currentIndex();
}

TPageTable* TPageReadSend::ShownTable(QString& name) const
{
    switch (ShownTab()) {
    case TPageArea::OrganTab:
        name = kOrganName;
        return &m_pages.organ();
    case TPageArea::RotaryTab:
        name = kRotaryName;
        return &m_pages.rotary();
    case TPageArea::MidiCCTab:
        name = kMidiCCName;
        return &m_pages.midiCC();
    default:
        return nullptr;
    }
}

TPresetTable* TPageReadSend::ShownPresets() const
{
    switch (ShownTab()) {
    case TPageArea::UpperTab:
        return &m_pages.upperPresets();
    case TPageArea::LowerTab:
        return &m_pages.lowerPresets();
    default:
        return nullptr;
    }
}

int TPageReadSend::UpperPresetChosen() const
{
    return m_presets.SelectedPreset(TPresetTable::Side::Upper);
}

int TPageReadSend::LowerPresetChosen() const
{
    return m_presets.SelectedPreset(TPresetTable::Side::Lower);
}

TPageTransfer TPageReadSend::StartTransfer(const QString& firstLine)
{
    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(firstLine);
    TPageTransfer transfer(m_com, m_host);
    // A cable pulled in the middle of the page ends it with the usual
    // no-response procedure.
    transfer.SetLinkLostHandler(m_linkLost);
    transfer.SetBoardImage(m_image);
    return transfer;
}

void TPageReadSend::ReadAllClick()
{
    const TBoardImage::Hold hold(m_image);
    TPageModel& pages = m_pages;
    TPageArea* area = &m_area;
    TPageTransfer transfer = StartTransfer(QStringLiteral("Reading all page parameters..."));
    // The page now takes the board's values: no earlier step can be undone.
    // A tab without page parameters reads nothing, and keeps the steps.
    QUndoStack* undo = m_area.LiveSend()->UndoStack();
    if (undo && ShowsPageParameters())
        undo->clear();
    bool finished = true;
    switch (ShownTab()) {
    case TPageArea::OrganTab:
        finished = transfer.ReadTable(pages.organ(), kOrganName);
        // A cancelled read shows the rows it got as well.
        area->OrganPage()->StringGrid1()->ShowTable();
        // Among other things this takes the active scan core from the page.
        if (finished)
            m_presets.ControlsToState();
        break;
    case TPageArea::RotaryTab:
        finished = transfer.ReadTable(pages.rotary(), kRotaryName);
        area->RotaryPage()->StringGrid2()->ShowTable();
        break;
    case TPageArea::MidiCCTab:
        finished = transfer.ReadTable(pages.midiCC(), kMidiCCName);
        area->MidiCCPage()->StringGrid3()->ShowTable();
        break;
    case TPageArea::UpperTab:
        finished = transfer.ReadPresets(pages.upperPresets(), TPresetPages::kUpperPresetParam,
                                        UpperPresetChosen());
        if (finished)
            m_presets.StateToControls();
        break;
    case TPageArea::LowerTab:
        finished = transfer.ReadPresets(pages.lowerPresets(), TPresetPages::kLowerPresetParam,
                                        LowerPresetChosen());
        if (finished)
            m_presets.StateToControls();
        break;
    default:
        break; // Advanced and Factory hold no page parameters
    }
    if (!finished)
        return;
    transfer.ReportEnd();
}

void TPageReadSend::SendAllClick()
{
    const TBoardImage::Hold hold(m_image);
    TPageTransfer transfer = StartTransfer(QStringLiteral("Writing all page parameters..."));
    bool finished = true;
    QString name;
    if (TPageTable* table = ShownTable(name)) {
        finished = transfer.SendTable(*table, name);
    } else if (TPresetTable* presets = ShownPresets()) {
        // The table is to hold what the sliders and switches show.
        m_presets.ControlsToState();
        finished = transfer.SendPresets(*presets);
    }
    if (!finished)
        return;
    transfer.ReportEnd();
}

bool TPageReadSend::ShowsPageParameters() const
{
    QString name;
    return ShownTable(name) || ShownPresets();
}

bool TPageReadSend::ShowsAPage()
{
    if (ShowsPageParameters())
        return true;
    // Said instead of "Done.": nothing was compared or written.
    m_host.ConsoleLine(
        QStringLiteral("##### Warning: The tab shown holds no page parameters; choose a page tab"));
    return false;
}

void TPageReadSend::SendChangedClick()
{
    if (!ShowsAPage())
        return;
    const TBoardImage::Hold hold(m_image);
    TPageTransfer transfer = StartTransfer(QStringLiteral("Writing changed page parameters..."));
    // Without an image nothing is known of the board: every value counts as
    // changed, which is what Send Params writes.
    const TBoardImage none;
    const TBoardImage& image = m_image ? *m_image : none;
    int changed = 0;
    int compared = 0;
    bool finished = true;
    QString name;
    if (TPageTable* table = ShownTable(name)) {
        const QList<int> rows = image.ChangedRows(*table);
        changed = int(rows.size());
        compared = table->dataRowCount();
        finished = transfer.SendTableRows(*table, name, rows);
    } else if (TPresetTable* presets = ShownPresets()) {
        // The table is to hold what the sliders and switches show.
        m_presets.ControlsToState();
        const QList<int> entries = image.ChangedEntries(*presets);
        changed = int(entries.size());
        compared = TPresetTable::entryCount;
        finished = transfer.SendPresetEntries(*presets, entries);
    }
    if (!finished)
        return;
    // Unanswered writes are not counted as written; ReportEnd warns of them.
    m_host.ConsoleLine(QStringLiteral("%1 changed of %2 values written")
                           .arg(changed - transfer.Unanswered())
                           .arg(compared));
    transfer.ReportEnd();
}

void TPageReadSend::CompareWithBoardClick()
{
    if (!ShowsAPage())
        return;
    const TBoardImage::Hold hold(m_image);
    TPageTransfer transfer = StartTransfer(QStringLiteral("Comparing page with ZR5..."));
    if (!m_image) {
        transfer.ReportEnd();
        return;
    }
    // The page keeps its values: the board's go into the image only.
    bool finished = true;
    QString name;
    if (TPageTable* table = ShownTable(name)) {
        TPageTable board = *table;
        finished = transfer.ReadTable(board, name);
        finished = finished && ShowTableDifferences(transfer, *table, name);
    } else if (TPresetTable* presets = ShownPresets()) {
        const bool upper = ShownTab() == TPageArea::UpperTab;
        m_presets.ControlsToState();
        TPresetTable board = *presets;
        finished = transfer.ReadPresets(
            board, upper ? TPresetPages::kUpperPresetParam : TPresetPages::kLowerPresetParam,
            upper ? UpperPresetChosen() : LowerPresetChosen());
        finished = finished && ShowPresetDifferences(transfer, *presets);
    }
    if (!finished)
        return;
    transfer.ReportEnd();
}

bool TPageReadSend::ShowTableDifferences(TPageTransfer& transfer, TPageTable& table,
                                         const QString& pageName)
{
    const QList<int> rows = m_image->ChangedRows(table);
    m_host.ConsoleLine(QStringLiteral("%1 of %2 values differ from ZR5")
                           .arg(rows.size())
                           .arg(table.dataRowCount()));
    if (rows.isEmpty())
        return true;
    QList<TCompareDialog::Line> lines;
    for (int row : rows) {
        const int parameter = *table.ParameterNumberOf(row);
        // A row the board did not answer for stays unknown.
        lines.append({parameter, table.cell(TPageTable::nameColumn, row),
                      table.CellInt(TPageTable::valueColumn, row), m_image->ValueOf(parameter)});
    }
    QList<int> chosen;
    const TCompareDialog::Action action = ChooseLines(rows, lines, TCompareDialog::Board, chosen);
    if (action == TCompareDialog::SendChosen) {
        return transfer.SendTableRows(table, pageName, chosen);
    } else if (action == TCompareDialog::TakeBoardValues) {
        const TPageTable before = table;
        for (int row : chosen)
            if (const std::optional<int> board = m_image->ValueOf(*table.ParameterNumberOf(row)))
                table.setCell(TPageTable::valueColumn, row, QString::number(*board));
        m_area.ShowGrids();
        RecordTaken(table, before, kTakeBoard);
    }
    return true;
}

bool TPageReadSend::ShowPresetDifferences(TPageTransfer& transfer, TPresetTable& table)
{
    const QList<int> entries = m_image->ChangedEntries(table);
    m_host.ConsoleLine(QStringLiteral("%1 of %2 values differ from ZR5")
                           .arg(entries.size())
                           .arg(TPresetTable::entryCount));
    if (entries.isEmpty())
        return true;
    QList<TCompareDialog::Line> lines;
    for (int i : entries) {
        const int parameter = table.parameterOf(i);
        lines.append({parameter, EntryName(i), table.at(i), m_image->ValueOf(parameter)});
    }
    QList<int> chosen;
    const TCompareDialog::Action action =
        ChooseLines(entries, lines, TCompareDialog::Board, chosen);
    if (action == TCompareDialog::SendChosen) {
        return transfer.SendPresetEntries(table, chosen);
    } else if (action == TCompareDialog::TakeBoardValues) {
        const TPresetTable before = table;
        for (int i : chosen)
            if (const std::optional<int> board = m_image->ValueOf(table.parameterOf(i)))
                table.setAt(i, *board);
        m_presets.StateToControls();
        m_presets.RecordTaken(before, kTakeBoard);
    }
    return true;
}

void TPageReadSend::CompareWithFileClick()
{
    if (!m_prompter || !m_dialogs || !ShowsAPage())
        return;
    const int tab = ShownTab();
    QString name;
    TPageTable* table = ShownTable(name);
    TPresetTable* presets = ShownPresets();
    const QString path = m_prompter->OpenFileName(
        m_dialogs->Open(QStringLiteral("ZR5 Compare with File"), TPageImportExport::ImportFilter,
                        TPageImportExport::DefaultSuffix));
    if (path.isEmpty())
        return;
    m_dialogs->OpenChosen(path);
    if (table) {
        using Page = TPageImportExport::Page;
        const Page page = tab == TPageArea::OrganTab    ? Page::Organ
                          : tab == TPageArea::RotaryTab ? Page::Rotary
                                                        : Page::MidiCC;
        // Read into a copy: a refused file leaves the page as it was.
        TPageTable file = *table;
        TPageImportExport::ReadChecked(page, path, file).throwIfFailed();
        CompareTableWithFile(*table, name, file);
        return;
    }
    m_presets.ControlsToState();
    TPresetTable file = *presets;
    const TFileResult read = TPresetFile::read(path, file);
    read.throwIfFailed();
    for (const QString& line : read.warningConsoleTexts())
        m_host.ConsoleLine(line);
    ComparePresetsWithFile(*presets, file);
}

void TPageReadSend::CompareTableWithFile(TPageTable& table, const QString& pageName,
                                         const TPageTable& file)
{
    // Rows are matched by parameter number: a file may hold them in another
    // order, or leave some out (those are not listed).
    QHash<int, int> fileValues;
    for (int row = 1; row <= file.dataRowCount(); ++row)
        if (const std::optional<int> parameter = file.ParameterNumberOf(row))
            fileValues.insert(*parameter, file.CellInt(TPageTable::valueColumn, row));
    QList<int> rows;
    QList<TCompareDialog::Line> lines;
    for (int row = 1; row <= table.dataRowCount(); ++row) {
        const std::optional<int> parameter = table.ParameterNumberOf(row);
        if (!parameter || !fileValues.contains(*parameter))
            continue;
        const int pageValue = table.CellInt(TPageTable::valueColumn, row);
        const int fileValue = fileValues.value(*parameter);
        if (pageValue == fileValue)
            continue;
        rows.append(row);
        lines.append({*parameter, table.cell(TPageTable::nameColumn, row), pageValue, fileValue});
    }
    QList<int> chosen;
    const TPageTable before = table;
    const TCompareDialog::Action action =
        TakeFileValues(rows, lines, table.dataRowCount(), chosen, [&](int row, int value) {
            table.setCell(TPageTable::valueColumn, row, QString::number(value));
        });
    if (action == TCompareDialog::CloseAction)
        return;
    m_area.ShowGrids();
    // Sent or not, the page took the file's values.
    RecordTaken(table, before, action == TCompareDialog::SendChosen ? kSendFile : kTakeFile);
    if (action != TCompareDialog::SendChosen)
        return;
    TPageTransfer transfer = StartTransfer(QStringLiteral("Sending file values to ZR5..."));
    if (transfer.SendTableRows(table, pageName, chosen))
        transfer.ReportEnd();
}

void TPageReadSend::ComparePresetsWithFile(TPresetTable& table, const TPresetTable& file)
{
    QList<int> entries;
    QList<TCompareDialog::Line> lines;
    for (int i = 0; i < TPresetTable::entryCount; ++i) {
        // A preset file holds 0 in the Dummy entries whatever the board keeps
        // there: they are no values of the file's, so they are not listed
        // (and never sent or taken).
        if (table.at(i) == file.at(i) ||
            TPresetFile::isDummyEntry(table.side(), i % TPresetTable::entriesPerPreset))
            continue;
        entries.append(i);
        lines.append({table.parameterOf(i), EntryName(i), table.at(i), file.at(i)});
    }
    QList<int> chosen;
    const TPresetTable before = table;
    const TCompareDialog::Action action =
        TakeFileValues(entries, lines, TPresetTable::entryCount, chosen,
                       [&](int entry, int value) { table.setAt(entry, value); });
    if (action == TCompareDialog::CloseAction)
        return;
    m_presets.StateToControls();
    m_presets.RecordTaken(before, action == TCompareDialog::SendChosen ? kSendFile : kTakeFile);
    if (action != TCompareDialog::SendChosen)
        return;
    TPageTransfer transfer = StartTransfer(QStringLiteral("Sending file values to ZR5..."));
    if (transfer.SendPresetEntries(table, chosen))
        transfer.ReportEnd();
}

TCompareDialog::Action TPageReadSend::TakeFileValues(const QList<int>& keys,
                                                     const QList<TCompareDialog::Line>& lines,
                                                     int compared, QList<int>& chosen,
                                                     const std::function<void(int, int)>& take)
{
    m_host.ConsoleLine(
        QStringLiteral("%1 of %2 values differ from the file").arg(keys.size()).arg(compared));
    if (keys.isEmpty())
        return TCompareDialog::CloseAction;
    const TCompareDialog::Action action = ChooseLines(keys, lines, TCompareDialog::File, chosen);
    if (action == TCompareDialog::CloseAction) {
        chosen.clear();
        return action;
    }
    // Sent or not, the page takes the chosen file values.
    for (int key : chosen)
        take(key, *lines[keys.indexOf(key)].boardValue);
    return action;
}

TCompareDialog::Action TPageReadSend::ChooseLines(const QList<int>& keys,
                                                  const QList<TCompareDialog::Line>& lines,
                                                  TCompareDialog::Against against,
                                                  QList<int>& chosen)
{
    TCompareDialog dialog(lines, &m_area, against);
    dialog.exec();
    for (int i : dialog.Chosen())
        chosen.append(keys[i]);
    // No line ticked: nothing to send or take, and no step that undoes
    // nothing.
    if (chosen.isEmpty())
        return TCompareDialog::CloseAction;
    return dialog.ChosenAction();
}

void TPageReadSend::RecordTaken(TPageTable& table, const TPageTable& before, const QString& text)
{
    QUndoStack* stack = m_area.LiveSend()->UndoStack();
    if (!stack)
        return;
    const TPageTable after = table;
    TPageTable* page = &table;
    auto show = [this, page](const TPageTable& values) {
        *page = values;
        m_area.ShowGrids();
        m_area.ValueEditors()->StringGrid1TopLeftChanged();
    };
    stack->push(new TTableUndoStep(
        text, [=] { show(before); }, [=] { show(after); }));
}

void TPageReadSend::PageControl1Change()
{
    const int tab = ShowTabControls();
    const bool connected = m_com.Connected();
    // The board plays the preset the tab shows.
    if (connected && tab == TPageArea::UpperTab)
        m_com.SetParam(TPresetPages::kUpperPresetParam, UpperPresetChosen(), false);
    if (connected && tab == TPageArea::LowerTab)
        m_com.SetParam(TPresetPages::kLowerPresetParam, LowerPresetChosen(), false);

    m_presets.StateToControls();
}

int TPageReadSend::ShowTabControls()
{
    TPageArea* area = &m_area;
    area->ScrollBar1()->hide();
    area->Panel1()->hide();
    area->ComboBox1()->hide();

    const bool connected = m_com.Connected();
    area->SendAll()->setEnabled(connected);
    area->SendChanged()->setEnabled(connected);
    area->ReadAll()->setEnabled(connected);

    const int tab = ShownTab();
    const bool pageTab = tab >= TPageArea::OrganTab && tab <= TPageArea::LowerTab;
    area->SendAll()->setVisible(pageTab);
    area->SendChanged()->setVisible(pageTab);
    area->ReadAll()->setVisible(pageTab);
    area->CheckboxEEwrite()->setVisible(pageTab);
    return tab;
}

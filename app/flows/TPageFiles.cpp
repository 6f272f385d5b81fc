#include "TPageFiles.h"

#include "TFileDialogs.h"
#include "TLiveSend.h"
#include "TMainMenu.h"
#include "TMidiCCPage.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TPageModel.h"
#include "TRotaryPage.h"
#include "TStringGrid.h"
#include "TTableUndoStep.h"
#include "TValueEditors.h"
#include "TZR5Record.h"

#include <QAction>
#include <QUndoStack>

TPageFiles::TPageFiles(TMainMenu& menu, TPageArea& area, TPageModel& pages, TZR5Record& record,
                       Prompter& prompter, TFileDialogs& dialogs, TGuard guard, QObject* parent)
    : QObject(parent), m_area(area), m_pages(pages), m_record(record), m_prompter(prompter),
      m_dialogs(dialogs), m_guard(std::move(guard))
{
    setObjectName("PageFiles");
    connect(menu.ExportOrganData1(), &QAction::triggered, this, &TPageFiles::ExportOrganData1Click);
    connect(menu.ExportLeslieData1(), &QAction::triggered, this,
            &TPageFiles::ExportLeslieData1Click);
    connect(menu.ExportMIDICCData1(), &QAction::triggered, this,
            &TPageFiles::ExportMIDICCData1Click);
    connect(menu.ImportOrganData1(), &QAction::triggered, this, &TPageFiles::ImportOrganData1Click);
    connect(menu.ImportLeslieData1(), &QAction::triggered, this,
            &TPageFiles::ImportLeslieData1Click);
    connect(menu.ImportMIDICCData1(), &QAction::triggered, this,
            &TPageFiles::ImportMIDICCData1Click);
}

void TPageFiles::ExportOrganData1Click()
{
    Export(Page::Organ);
}

void TPageFiles::ExportLeslieData1Click()
{
    Export(Page::Rotary);
}

void TPageFiles::ExportMIDICCData1Click()
{
    Export(Page::MidiCC);
}

void TPageFiles::ImportOrganData1Click()
{
    Import(Page::Organ);
}

void TPageFiles::ImportLeslieData1Click()
{
    Import(Page::Rotary);
}

void TPageFiles::ImportMIDICCData1Click()
{
    Import(Page::MidiCC);
}

TPageTable& TPageFiles::Table(Page page)
{
    TPageModel& pages = m_pages;
    switch (page) {
    case Page::Organ:
        return pages.organ();
    case Page::Rotary:
        return pages.rotary();
    case Page::MidiCC:
        break;
    }
    return pages.midiCC();
}

TStringGrid* TPageFiles::Grid(Page page) const
{
    TPageArea* area = &m_area;
    switch (page) {
    case Page::Organ:
        return area->OrganPage()->StringGrid1();
    case Page::Rotary:
        return area->RotaryPage()->StringGrid2();
    case Page::MidiCC:
        break;
    }
    return area->MidiCCPage()->StringGrid3();
}

QString& TPageFiles::StoredPath(Page page)
{
    TZR5Record& record = m_record;
    switch (page) {
    case Page::Organ:
        return record.OrganParamFile;
    case Page::Rotary:
        return record.LeslieParamFile;
    case Page::MidiCC:
        break;
    }
    return record.MidiCCFile;
}

void TPageFiles::Export(Page page)
{
    m_guard([&] {
        m_area.FinishEditing();
        Prompter::FileRequest dialog = m_dialogs.SaveRequest();
        const std::optional<TFileResult> result =
            TPageImportExport::Export(m_prompter, dialog, page, Table(page), StoredPath(page));
        if (!dialog.fileName.isEmpty())
            m_dialogs.SaveChosen(dialog.fileName);
        if (result)
            result->throwIfFailed();
    });
}

void TPageFiles::Import(Page page)
{
    m_guard([&] {
        m_area.FinishEditing();
        Prompter::FileRequest dialog = m_dialogs.OpenRequest();
        const TPageTable before = Table(page);
        const QString pathBefore = StoredPath(page);
        const std::optional<TFileResult> result =
            TPageImportExport::Import(m_prompter, dialog, page, Table(page), StoredPath(page));
        if (!dialog.fileName.isEmpty())
            m_dialogs.OpenChosen(dialog.fileName);
        if (!result)
            return;
        // The grid shows the table as it now stands, and an editor that
        // shows stands for the row now under it; nothing else is refreshed,
        // and the board is not asked.
        if (result->ok()) {
            Grid(page)->ShowTable();
            m_area.ValueEditors()->TableReplaced();
            RecordImport(page, before, pathBefore);
        }
        result->throwIfFailed();
    });
}

void TPageFiles::RecordImport(Page page, const TPageTable& before, const QString& pathBefore)
{
    QUndoStack* stack = m_area.LiveSend()->UndoStack();
    if (!stack)
        return;
    static const char* const kTexts[] = {"Import Organ Data", "Import Rotary Data",
                                         "Import MIDI CC Data"};
    // The page and the file it comes from go back together, so that the
    // next start loads what the page shows.
    const TPageTable after = Table(page);
    const QString pathAfter = StoredPath(page);
    auto show = [this, page](const TPageTable& table, const QString& path) {
        Table(page) = table;
        StoredPath(page) = path;
        Grid(page)->ShowTable();
        m_area.ValueEditors()->StringGrid1TopLeftChanged();
    };
    stack->push(new TTableUndoStep(
        QString::fromLatin1(kTexts[static_cast<int>(page)]), [=] { show(before, pathBefore); },
        [=] { show(after, pathAfter); }));
}

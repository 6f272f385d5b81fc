#pragma once

#include "TGuard.h"
#include "TPageImportExport.h"

#include <QObject>

class Prompter;
class TFileDialogs;
class TMainMenu;
class TPageArea;
class TPageModel;
class TPageTable;
class TStringGrid;
struct TZR5Record;

// The File menu's import and export of the three table pages. The chosen
// file becomes the page's table file once it worked; a file that cannot be
// written or read, or that is no correct table file of the page, ends the
// handler with an error box naming the file, the line and the reason, and
// leaves the page as it was. Neither touches the board or the console: an
// import changes only its grid, and reaches the board by a page send or
// single edits.
class TPageFiles : public QObject
{
    Q_OBJECT

public:
    // The menu's items are wired here; the page area shows the grids.
    TPageFiles(TMainMenu& menu, TPageArea& area, TPageModel& pages, TZR5Record& record,
               Prompter& prompter, TFileDialogs& dialogs, TGuard guard, QObject* parent);

    void ExportOrganData1Click();
    void ExportLeslieData1Click();
    void ExportMIDICCData1Click();
    void ImportOrganData1Click();
    void ImportLeslieData1Click();
    void ImportMIDICCData1Click();

private:
    using Page = TPageImportExport::Page;

    void Export(Page page);
    void Import(Page page);
    TPageTable& Table(Page page);
    TStringGrid* Grid(Page page) const;
    QString& StoredPath(Page page);
    // Keeps a successful import as an undo step.
    void RecordImport(Page page, const TPageTable& before, const QString& pathBefore);

    TPageArea& m_area;
    TPageModel& m_pages;
    TZR5Record& m_record;
    Prompter& m_prompter;
    TFileDialogs& m_dialogs;
    TGuard m_guard;
};

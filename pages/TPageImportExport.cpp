/*
 * Drives a page's export and import through the prompter's file dialogs. Each operation fills the
 * shared dialog template with its title, filter and suffix, asks for a path, and stops with
 * nothing on an empty path. The chosen path goes back into the template, but the stored path
 * changes only after the write, or the checked read, succeeded. An import reads the lines, lets
 * TPageCheck judge them against the page, then fills a copy of the table that replaces the page's
 * table only on success.
 */
#include "TPageImportExport.h"

#include "TPageTable.h"
#include "TPageTableFile.h"
#include "TTextFile.h"

const QString TPageImportExport::ExportFilter = QStringLiteral("Export Data (*.csv)");
const QString TPageImportExport::ImportFilter = QStringLiteral("Import CSV (zr*.csv)");
const QString TPageImportExport::DefaultSuffix = QStringLiteral("csv");

QString TPageImportExport::ExportTitle(Page page)
{
    switch (page) {
    case Page::Organ:
        return QStringLiteral("ZR5 Export Organ Data File");
    case Page::Rotary:
        return QStringLiteral("ZR5 Export Leslie Data File");
    case Page::MidiCC:
        return QStringLiteral("ZR5 Export MIDI CC Data File");
    }
    return {};
}

QString TPageImportExport::ImportTitle(Page page)
{
    switch (page) {
    case Page::Organ:
        return QStringLiteral("ZR5 Import Organ Data File");
    case Page::Rotary:
        return QStringLiteral("ZR5 Import Leslie Data File");
    case Page::MidiCC:
        return QStringLiteral("ZR5 Import MIDI CC Data File");
    }
    return {};
}

int TPageImportExport::FilterIndex(Prompter::FileRequest& request, const QString& filter)
{
    // An existing entry is reused so repeated calls never grow the list: with filters {A, B},
    // filter B gives 1, while filter C is appended and gives 2.
    const qsizetype index = request.filters.indexOf(filter);
    if (index >= 0)
        return static_cast<int>(index);
    request.filters.append(filter);
    return static_cast<int>(request.filters.size() - 1);
}

std::optional<TFileResult> TPageImportExport::Export(Prompter& prompter,
                                                     Prompter::FileRequest& saveDialog, Page page,
                                                     const TPageTable& table, QString& storedPath)
{
    saveDialog.title = ExportTitle(page);
    saveDialog.filterIndex = FilterIndex(saveDialog, ExportFilter);
    saveDialog.defaultSuffix = DefaultSuffix;
    const QString path = prompter.SaveFileName(saveDialog);
    // An empty path is the dialog's cancel; the template's file name and the stored path stay as
    // they were.
    if (path.isEmpty())
        return std::nullopt;
    // Kept in the template even when the write then fails, so the dialog offers the same file next
    // time.
    saveDialog.fileName = path;
    const TFileResult result = TPageTableFile::write(path, table);
    if (result.ok())
        storedPath = path;
    return result;
}

std::optional<TFileResult> TPageImportExport::Import(Prompter& prompter,
                                                     Prompter::FileRequest& openDialog, Page page,
                                                     TPageTable& table, QString& storedPath)
{
    openDialog.title = ImportTitle(page);
    openDialog.filterIndex = FilterIndex(openDialog, ImportFilter);
    openDialog.defaultSuffix = DefaultSuffix;
    const QString path = prompter.OpenFileName(openDialog);
    if (path.isEmpty())
        return std::nullopt;
    openDialog.fileName = path;
    const TFileResult result = ReadChecked(page, path, table);
    if (result.ok())
        storedPath = path;
    return result;
}

TFileResult TPageImportExport::ReadChecked(Page page, const QString& path, TPageTable& table)
{
    QStringList lines;
    const TFileResult read = TTextFile::readLines(path, lines);
    if (!read.ok())
        return read;
    const QString shown = TTextFile::displayPath(path);
    // The page check runs before any cell is touched, so a file of another page or a preset file
    // fails here with the table unchanged.
    const TFileResult checked = TPageCheck::CheckLines(page, lines, shown);
    if (!checked.ok())
        return checked;
    // Filled aside, so that even a refusal of the reader leaves the page whole.
    TPageTable filled = table;
    const TFileResult result = TPageTableFile::fillFromLines(lines, filled, shown);
    // The assignment takes the rows and column count; the page's own parameter range stays as it
    // was.
    if (result.ok())
        table = filled;
    return result;
}

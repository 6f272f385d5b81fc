/*
 * Holds the three page tables, the two preset tables, the button and menu tables and the MIDI
 * target list, loads them from files, and reports each outcome on the host's console. The
 * constructor confines each page table to its parameter range before any file is read.
 * LoadPageTables loads five files in a fixed order and then rebuilds the MIDI target list from the
 * organ and button tables; LoadButtonTable appends button entries to that list after a successful
 * read. Organ lookups pass over rows without a usable parameter number and report those rows.
 */
#include "TPageModel.h"

#include "OperationHost.h"
#include "TPageCheck.h"
#include "TPageTableFile.h"
#include "TPresetFile.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

TPageModel::TPageModel()
    : m_organ(initialRows, organInitialColumns), m_rotary(initialRows, rotaryInitialColumns),
      m_midiCC(initialRows, midiCCInitialColumns), m_upperPresets(TPresetTable::Side::Upper),
      m_lowerPresets(TPresetTable::Side::Lower)
{
    // Set before any load so that reading a file can warn about foreign numbers and lookups pass
    // them over; without a range every number would be taken.
    TPageCheck::ConfineToPage(m_organ, TPageCheck::Page::Organ);
    TPageCheck::ConfineToPage(m_rotary, TPageCheck::Page::Rotary);
    TPageCheck::ConfineToPage(m_midiCC, TPageCheck::Page::MidiCC);
}

void TPageModel::ReportMissingFile(OperationHost& host, const QString& name)
{
    host.ConsoleLine(QStringLiteral("##### Error: Missing file ") + name);
}

void TPageModel::reportResult(const TFileResult& result, OperationHost& host) const
{
    // A successful result may still carry warnings, such as rows whose value column holds no
    // number, so warnings are printed in both cases.
    if (!result.ok())
        host.ConsoleLine(result.consoleText());
    for (const QString& warning : result.warningConsoleTexts())
        host.ConsoleLine(warning);
}

TFileResult TPageModel::LoadPageTableFile(TPageTable& table, const QString& path)
{
    return TPageTableFile::read(path, table);
}

TFileResult TPageModel::LoadUpperPresetFile(const QString& path)
{
    return TPresetFile::read(path, m_upperPresets);
}

TFileResult TPageModel::LoadLowerPresetFile(const QString& path)
{
    return TPresetFile::read(path, m_lowerPresets);
}

TPageModel::Pages TPageModel::LoadPageTables(const TPageFilePaths& paths, OperationHost& host,
                                             const std::function<void(Page)>& loaded)
{
    struct Step
    {
        Page page;
        const char* label;
        QString path;
        std::function<TFileResult(const QString&)> load;
    };
    // Each loader keeps a reference to its member table, so the steps fill the model's own tables.
    const auto tableLoader = [](TPageTable& table) {
        return [&table](const QString& path) { return LoadPageTableFile(table, path); };
    };
    const Step steps[] = {
        {OrganPage, "Organ Param", paths.organ, tableLoader(m_organ)},
        {RotaryPage, "Rotary Param", paths.rotary, tableLoader(m_rotary)},
        {MidiCCPage, "MIDI CC", paths.midiCC, tableLoader(m_midiCC)},
        {UpperPage, "Upper Presets", paths.upper,
         [this](const QString& path) { return LoadUpperPresetFile(path); }},
        {LowerPage, "Lower Presets", paths.lower,
         [this](const QString& path) { return LoadLowerPresetFile(path); }},
    };

    Pages replaced;
    // Steps run in array order: organ, rotary, MIDI CC, upper, lower. A missing file is reported
    // and skipped, leaving its table as it was; a failed load is reported but its page is not
    // added to replaced.
    for (const Step& step : steps) {
        const QFileInfo file(step.path);
        if (!file.exists()) {
            ReportMissingFile(host, file.fileName());
            continue;
        }
        const TFileResult result = step.load(step.path);
        if (result.ok()) {
            // replaced collects the pages whose file loaded, e.g. only organ and lower when the
            // other three are missing or fail.
            replaced |= step.page;
            // The callback is optional; an empty std::function is skipped.
            if (loaded)
                loaded(step.page);
            host.ConsoleLine(QStringLiteral("Using %1 file: %2")
                                 .arg(QString::fromLatin1(step.label), file.fileName()));
        }
        reportResult(result, host);
    }
    // Rebuilt even when nothing loaded, since the list is derived from the organ table and the
    // button table.
    RebuildMidiTargetList();
    return replaced;
}

void TPageModel::RebuildMidiTargetList()
{
    m_midiTargets.rebuild(m_organ, m_buttons);
}

bool TPageModel::LoadButtonTable(const QString& programFolder, OperationHost& host)
{
    const QString name = QString::fromLatin1(TButtonTable::fileName);
    const QString path = QDir(programFolder).filePath(name);
    // A missing button file returns false without touching the current buttons or the target list.
    if (!QFileInfo::exists(path)) {
        ReportMissingFile(host, name);
        return false;
    }
    const TFileResult result = m_buttons.read(path);
    reportResult(result, host);
    if (!result.ok())
        return false;
    m_midiTargets.appendButtons(m_buttons);
    return true;
}

bool TPageModel::LoadMenuTable(const QString& programFolder, OperationHost& host)
{
    const QString name = QString::fromLatin1(TMenuTable::fileName);
    const QString path = QDir(programFolder).filePath(name);
    // Cleared first, unlike the button table, so a missing menu file leaves no menus at all.
    m_menus.clear();
    if (!QFileInfo::exists(path)) {
        ReportMissingFile(host, name);
        return false;
    }
    const TFileResult result = m_menus.read(path);
    reportResult(result, host);
    return result.ok();
}

void TPageModel::reportSkippedOrganRows(const QList<int>& rows, OperationHost* host) const
{
    if (!host)
        return;
    for (int row : rows) {
        // An empty row (the designed grid before any file, or a blank line of
        // a file) is no mistake worth a line; a word where a number belongs is.
        if (m_organ.cell(TPageTable::numberColumn, row).trimmed().isEmpty())
            continue;
        // A number outside the page's range is reported with that number; any other row that
        // reaches the next message holds text that is no decimal number.
        if (m_organ.HasForeignNumber(row)) {
            host->ConsoleLine(
                QStringLiteral("##### Error: Organ table row %1 holds parameter %2, which is not "
                               "one of this page")
                    .arg(row)
                    .arg(m_organ.CellInt(TPageTable::numberColumn, row)));
            continue;
        }
        host->ConsoleLine(
            QStringLiteral("##### Error: Organ table row %1 has no parameter number (\"%2\")")
                .arg(row)
                .arg(m_organ.cell(TPageTable::numberColumn, row)));
    }
}

int TPageModel::OrganValueOf(int number, OperationHost* host) const
{
    QList<int> skipped;
    // With a null host the lookup still runs and the skipped rows are simply not printed.
    const int value = m_organ.OrganValueOf(number, &skipped);
    reportSkippedOrganRows(skipped, host);
    return value;
}

int TPageModel::SetOrganValueOf(int number, int value, OperationHost* host)
{
    QList<int> skipped;
    const int row = m_organ.SetOrganValueOf(number, value, &skipped);
    reportSkippedOrganRows(skipped, host);
    return row;
}

QStringList TPageModel::MenuEntriesForOrganRow(int row) const
{
    // Entries are chosen by the row's kind text and its maximum; an unreadable maximum reads as 0.
    return m_menus.entries(m_organ.cell(TPageTable::kindColumn, row),
                           m_organ.CellInt(TPageTable::maximumColumn, row));
}

bool TPageModel::ChooseMidiTarget(int midiCCRow, int index)
{
    // Row 0 is the header and never takes a target; an index outside the target list is refused,
    // and setCell also refuses a row past the table.
    if (midiCCRow < 1 || index < 0 || index >= m_midiTargets.count())
        return false;
    return m_midiCC.setCell(TPageTable::valueColumn, midiCCRow, m_midiTargets.targetAt(index));
}

#include "TAvrUpdate.h"

#include "OperationHost.h"
#include "SoundPlayer.h"
#include "TBackupTransfer.h"
#include "TBoardCommand.h"
#include "TBoardImage.h"
#include "TBoardPolls.h"
#include "TConnection.h"
#include "TExternalTool.h"
#include "TIdentification.h"
#include "TIntelHexFile.h"
#include "TLink.h"
#include "TPageModel.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// The update's own stop line: nothing was sent that changes the board.
const QString kBoardUntouched =
    QStringLiteral(" - firmware update stopped, the board was not changed");

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

// The counts of a restore; true when every value was written. tail follows
// the counts of an incomplete one.
bool reportRestore(OperationHost& host, const TBackupTransfer::Result& sent, const QString& tail)
{
    const QString counts =
        QStringLiteral("%1 of %2 values restored").arg(sent.values).arg(sent.total);
    switch (sent.outcome) {
    case TBackupTransfer::Outcome::Complete:
        host.ConsoleLine(counts);
        return true;
    case TBackupTransfer::Outcome::Cancelled:
        host.ReportCancelled();
        host.ConsoleLine(QStringLiteral("##### Warning: ") + counts + tail);
        return false;
    case TBackupTransfer::Outcome::NoReply:
        host.ConsoleLine(QStringLiteral("##### Error: No reply from the board for parameter %1: ")
                             .arg(sent.parameter) +
                         counts + tail);
        return false;
    }
    return false;
}
} // namespace

TAvrUpdate::TAvrUpdate(TZr5Com& com, TZR5Record& record, OperationHost& host, Prompter& prompter,
                       SoundPlayer& sound, TConnection& connection, TIdentification& identification,
                       TPageModel& pages, AvrUpdateView& view, Prompter::FileRequest& openDialog)
    : m_com(com), m_record(record), m_host(host), m_prompter(prompter), m_sound(sound),
      m_connection(connection), m_identification(identification), m_pages(pages), m_view(view),
      m_openDialog(openDialog)
{
    m_runner = [this](const QString& programPath, const QString& parameters,
                      const std::function<QString(const QString&)>& portMap) {
        TExternalTool tool(m_host);
        tool.SetFallbackProgram(m_fallback);
        tool.SetPortMap(portMap);
        tool.SetPrompter(&m_prompter);
        tool.SetTimeoutMs(kToolTimeoutMs);
        return tool.RunExternalTool(programPath, parameters, false);
    };
}

void TAvrUpdate::SetToolPaths(const QString& programPath, const QString& fallback)
{
    m_programPath = programPath;
    m_fallback = fallback;
}

bool TAvrUpdate::ToolExists() const
{
    return isExecutableFile(m_programPath) || isExecutableFile(m_fallback);
}

QString TAvrUpdate::CommandLine(int comPort, const QString& flashFile, const QString& eepromFile)
{
    return QStringLiteral("-C \"avrdude.conf\" -pm644p -cstk500v1 -P COM") +
           QString::number(comPort) + QStringLiteral(" -b57600 -U flash:w:\"") +
           TExternalTool::QuoteInside(flashFile) + QStringLiteral("\":i -U eeprom:w:\"") +
           TExternalTool::QuoteInside(eepromFile) + QStringLiteral("\":i -e");
}

QString TAvrUpdate::EepromFileOf(const QString& flashFile)
{
    // Only the extension of the file name counts; a dot in a folder does not.
    // A name ending in a dot has an empty extension, which is replaced too.
    const QString name = QFileInfo(flashFile).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return flashFile + QStringLiteral(".eep");
    return flashFile.left(flashFile.size() - (name.size() - dot)) + QStringLiteral(".eep");
}

void TAvrUpdate::UpdateAVRClick()
{
    m_host.SetCancelFlag(0);
    m_backupNotWritten = false;
    if (!ToolExists()) {
        m_prompter.MessageBox(Prompter::Icon::Error,
                              QStringLiteral("AVRdude.exe tool not found.\n"
                                             "ZR5 Remote not properly installed."),
                              Prompter::Buttons::Ok);
        return;
    }
    m_host.ConsoleLine(QStringLiteral("Processing AVR update..."));
    if (!m_com.Connected())
        return;
    if (m_identification.FpgaConfigMissing())
        m_identification.PromptInsertConfDis();

    // A request of its own: its setup must not reach the template's next use.
    Prompter::FileRequest request = m_openDialog;
    request.title = QStringLiteral("Open ZR5 controller firmware (HEX):");
    for (int i = 0; i < request.filters.size(); ++i) {
        if (request.filters.at(i).startsWith(QLatin1String("Firmware HEX")))
            request.filterIndex = i;
    }
    request.defaultSuffix = QStringLiteral("hex");
    const QString flashFile = m_prompter.OpenFileName(request);
    if (flashFile.isEmpty()) {
        m_host.ReportCancelled();
        return;
    }

    // A board that an earlier run left in its boot loader cannot be read:
    // its settings are in the set taken before that run.
    const bool resumed = m_leftInBootLoader && ResumeFromBootLoader();
    if (!resumed && (!ChosenPagesHaveTables() || !BackupBoardData()))
        return;
    const QString eepromFile = EepromFileOf(flashFile);
    if (!QFileInfo(eepromFile).isFile()) {
        m_host.ConsoleLine(QStringLiteral("##### Error: EEPROM file not found"));
        return;
    }
    // The tool erases the chip before it reads the files.
    if (!FilesAreValid(flashFile, eepromFile))
        return;
    if (!resumed && !WriteBackupSet())
        return;
    if (m_host.CancelRequested()) {
        m_host.ReportCancelled();
        m_host.ConsoleLine(QStringLiteral("##### Error: Cancelled") + kBoardUntouched);
        return;
    }
    m_host.FlashBusyLed();

    // From here the board may come up with any values: the new firmware's
    // own, or none at all when the tool fails part way. Only what the
    // restore's writes confirm is known again.
    if (m_image)
        m_image->Clear();

    // A resumed board already waits for the tool.
    if (!resumed && m_record.FirmwareVersion < kBootRequestVersion)
        m_prompter.MessageBox(
            Prompter::Icon::Information,
            QStringLiteral("Insert RESET Jumper and pull same time when clicking OK"),
            Prompter::Buttons::Ok);
    else if (!resumed)
        m_com.SendLine(TBoardCommand::StartBootLoader());
    m_host.WaitMs(150);

    // The tool gets the cable's own device node, taken while it is open.
    const QString cablePath = m_connection.ReleaseForTool();

    m_host.ConsoleLine(QStringLiteral("Flash \u00b4file: ") + flashFile);
    m_host.ConsoleLine(QStringLiteral("EEPROM file: ") + eepromFile);
    m_view.Repaint();
    const TToolResult tool =
        RunTool(CommandLine(m_record.ComPort, flashFile, eepromFile), cablePath);
    m_leftInBootLoader = !tool.Succeeded();

    m_host.WaitMs(1000);
    m_host.FlashBusyLed();
    if (m_identification.FpgaConfigMissing())
        m_identification.PromptRemoveConfDis();

    // Shown connected also after a failed run, so that the update can be
    // started again.
    const bool reopened = m_connection.TakeBackFromTool();
    if (!tool.Succeeded()) {
        ReportToolFailure(tool);
        return;
    }
    if (!reopened) {
        m_host.ConsoleLine(
            QStringLiteral("##### Error: The device could not be opened again. Reconnect, then "
                           "restore the settings from the backup set ") +
            SetName());
        return;
    }
    // Success is the new firmware answering, not the tool's word alone
    // (the identification waits for the board first).
    m_identification.ReadBoardInfo();
    TBoardPolls polls(m_com, m_host);
    if (!polls.ReadinessPoll()) {
        m_leftInBootLoader = true;
        m_host.ConsoleLine(
            QStringLiteral("##### Error: The board does not answer after the update. Click "
                           "\"Update FW\" to program it again; its settings are kept in the "
                           "backup set ") +
            SetName());
        return;
    }
    const bool restored = RestoreBoardData();
    polls.WaitForBoard();
    m_identification.ReadBoardInfo();
    if (!restored)
        return;
    m_host.ConsoleLine(QStringLiteral("Click <Finalize> to set Factory Defaults"));
    m_sound.Play(QStringLiteral("ding.wav"));
    m_host.ReportDone();
}

bool TAvrUpdate::ChosenPagesHaveTables()
{
    // A page whose table file was missing at start has no rows: its values
    // could be neither kept nor written back.
    const QPair<bool, QString> pages[] = {
        {m_record.RestoreOrgan && m_pages.organ().dataRowCount() == 0,
         QStringLiteral("Organ Defaults")},
        {m_record.RestoreMidi && m_pages.midiCC().dataRowCount() == 0,
         QStringLiteral("Midi Custom")}};
    for (const auto& [empty, box] : pages) {
        if (empty) {
            m_host.ConsoleLine(QStringLiteral("##### Error: No table is loaded for \"") + box +
                               QStringLiteral("\": its settings could not be restored after the "
                                              "update. Load the table or untick the box") +
                               kBoardUntouched);
            return false;
        }
    }
    return true;
}

bool TAvrUpdate::ResumeFromBootLoader()
{
    // A board that answers runs a firmware again (reset by hand, say): it
    // is backed up and asked into its boot loader as usual.
    TBoardPolls polls(m_com, m_host);
    if (polls.ReadinessPoll() || polls.ReadinessPoll())
        return false;
    TBackupSet set;
    const TFileResult read = set.Read(m_setFolder);
    if (!read.ok()) {
        m_host.ConsoleLine(read.consoleText());
        return false;
    }
    m_set = set;
    m_host.ConsoleLine(
        QStringLiteral("The board waits in its boot loader: it is programmed again, and its "
                       "settings come from the backup set ") +
        SetName());
    return true;
}

bool TAvrUpdate::FilesAreValid(const QString& flashFile, const QString& eepromFile)
{
    const QPair<QString, quint32> files[] = {{flashFile, TIntelHexFile::kFlashLimit},
                                             {eepromFile, TIntelHexFile::kEepromLimit}};
    for (const auto& [path, limit] : files) {
        const TIntelHexFile::Check check = TIntelHexFile::CheckFile(path, limit);
        if (!check.ok) {
            m_host.ConsoleLine(QStringLiteral("##### Error: Not a valid Intel HEX file: ") +
                               TIntelHexFile::Describe(path, check) + kBoardUntouched);
            return false;
        }
    }
    return true;
}

TToolResult TAvrUpdate::RunTool(const QString& parameters, const QString& cablePath)
{
    const TLink& link = m_com.link();
    // "COM<n>" names the cable's port; the tool needs its device node.
    const auto portMap = [cablePath, &link](const QString& port) {
        if (!cablePath.isEmpty())
            return cablePath;
        static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"));
        const QRegularExpressionMatch m = com.match(port);
        return m.hasMatch() ? link.ComPortName(m.captured(1).toInt()) : port;
    };
    return m_runner(m_programPath, parameters, portMap);
}

void TAvrUpdate::ReportToolFailure(const TToolResult& result)
{
    m_host.ConsoleLine(result.FailureLine());
    m_host.ConsoleLine(
        QStringLiteral("##### Error: The board is left in its boot loader and may have no "
                       "firmware. Click \"Update FW\" to program it again; its settings are kept "
                       "in the backup set ") +
        SetName() + QStringLiteral(" (Actions > Restore from Backup...)"));
}

TBackupTransfer TAvrUpdate::Transfer() const
{
    TBackupTransfer transfer(m_com, m_host);
    transfer.SetBoardImage(m_image);
    return transfer;
}

QString TAvrUpdate::SetName() const
{
    return QDir::toNativeSeparators(m_setFolder);
}

bool TAvrUpdate::BackupBoardData()
{
    m_identification.ReadBoardInfo();
    if (m_host.CancelRequested()) {
        m_host.ReportCancelled();
        m_host.ConsoleLine(QStringLiteral("##### Error: Backup not complete") + kBoardUntouched);
        return false;
    }
    m_host.ConsoleLine(QStringLiteral("Reading current ZR5 data"));

    TBackupSet set;
    const TBackupTransfer::Result read = Transfer().ReadBoard(m_pages, set);
    switch (read.outcome) {
    case TBackupTransfer::Outcome::Complete:
        break;
    case TBackupTransfer::Outcome::Cancelled:
        m_host.ReportCancelled();
        m_host.ConsoleLine(QStringLiteral("##### Error: Backup not complete") + kBoardUntouched);
        return false;
    case TBackupTransfer::Outcome::NoReply:
        m_host.ConsoleLine(
            QStringLiteral("##### Error: No reply from the board for parameter %1, backup not "
                           "complete")
                .arg(read.parameter) +
            kBoardUntouched);
        return false;
    }
    m_set = set;
    m_setFolder.clear();
    // What will be restored is shown on the pages, as the window always did.
    ShowSetInPages(RestoredPages());
    return true;
}

void TAvrUpdate::ShowSetInPages(TPageModel::Pages pages)
{
    if (pages & TPageModel::OrganPage)
        m_pages.organ() = m_set.organ();
    if (pages & TPageModel::RotaryPage)
        m_pages.rotary() = m_set.rotary();
    if (pages & TPageModel::MidiCCPage)
        m_pages.midiCC() = m_set.midiCC();
    // Preset entries the set does not hold were not sent: the pages keep
    // theirs, or they would show the files' zeros as the board's settings.
    if (pages & TPageModel::UpperPage)
        TBackupTransfer::TakeHeldEntries(m_set, m_set.upperPresets(), m_pages.upperPresets());
    if (pages & TPageModel::LowerPage)
        TBackupTransfer::TakeHeldEntries(m_set, m_set.lowerPresets(), m_pages.lowerPresets());
    m_view.ShowTables();
    if (pages & (TPageModel::UpperPage | TPageModel::LowerPage))
        m_view.StateToControls();
}

bool TAvrUpdate::WriteBackupSet()
{
    QString folder;
    const TFileResult written = m_set.Write(BackupRoot(), QDateTime::currentDateTime(), &folder);
    m_backupNotWritten = !written.ok();
    if (!written.ok()) {
        m_host.ConsoleLine(QStringLiteral("##### Error: Backup set not saved: ") +
                           written.message() + kBoardUntouched);
        return false;
    }
    m_setFolder = folder;
    m_host.ConsoleLine(QStringLiteral("Backup set: ") + SetName());
    return true;
}

TPageModel::Pages TAvrUpdate::RestoredPages() const
{
    TPageModel::Pages pages;
    // The rotary speaker is part of the organ's sound, and the new firmware
    // starts it from its own values too: without it here the update would
    // lose the user's rotary settings with every box ticked.
    if (m_record.RestoreOrgan)
        pages |= TPageModel::OrganPage | TPageModel::RotaryPage;
    if (m_record.RestoreMidi)
        pages |= TPageModel::MidiCCPage;
    if (m_record.RestorePresets)
        pages |= TPageModel::UpperPage | TPageModel::LowerPage;
    return pages;
}

bool TAvrUpdate::RestoreBoardData()
{
    m_host.ConsoleLine(QStringLiteral("Restore ZR5 data"));
    const TPageModel::Pages pages = RestoredPages();
    if (!pages) {
        m_host.ConsoleLine(
            QStringLiteral("##### Warning: No restore box ticked: the board starts with the new "
                           "firmware's values. Its former settings are kept in the backup set ") +
            SetName());
        return true;
    }
    const TBackupTransfer::Result sent = Transfer().SendToBoard(m_set, pages);
    return reportRestore(m_host, sent,
                         QStringLiteral("; the backup set ") + SetName() +
                             QStringLiteral(" holds them all"));
}

void TAvrUpdate::RestoreFromBackupClick()
{
    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(QStringLiteral("Restore from backup..."));
    if (!m_com.Connected())
        return;
    const QString root = BackupRoot();
    const QList<TBackupSet::Entry> sets = TBackupSet::List(root);
    if (sets.isEmpty()) {
        m_host.ConsoleLine(QStringLiteral("##### Error: No backup set in ") +
                           QDir::toNativeSeparators(root));
        return;
    }
    QStringList labels;
    for (const TBackupSet::Entry& entry : sets)
        labels << entry.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                      QStringLiteral("   ") + entry.name;
    const int chosen = m_view.ChooseBackupSet(labels);
    if (chosen < 0 || chosen >= sets.size()) {
        m_host.ReportCancelled();
        return;
    }
    TBackupSet set;
    const TFileResult read = set.Read(sets.at(chosen).folder);
    if (!read.ok()) {
        m_host.ConsoleLine(read.consoleText());
        return;
    }
    m_set = set;
    m_setFolder = sets.at(chosen).folder;
    m_host.ConsoleLine(QStringLiteral("Writing backup set ") + SetName() +
                       QStringLiteral(" to the board"));
    const TPageModel::Pages all = TPageModel::OrganPage | TPageModel::RotaryPage |
                                  TPageModel::MidiCCPage | TPageModel::UpperPage |
                                  TPageModel::LowerPage;
    const TBackupTransfer::Result sent = Transfer().SendToBoard(m_set, all);
    if (!reportRestore(m_host, sent, QString()))
        return;
    ShowSetInPages(all);
    m_host.ReportDone();
}

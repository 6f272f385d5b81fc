#include "TCtlRunner.h"

#include "EZr5Error.h"
#include "TBackupSet.h"
#include "TBackupTransfer.h"
#include "TBlockTransfer.h"
#include "TBoardCommand.h"
#include "TBoardImage.h"
#include "TCtlAvrUpdateView.h"
#include "TCtlOutput.h"
#include "TCtlProduction.h"
#include "TCtlSignals.h"
#include "TCtlSimulatedClock.h"
#include "TCtlStation.h"
#include "TDataFlashUploads.h"
#include "TDspUpdate.h"
#include "TExternalTool.h"
#include "TFileBuffer.h"
#include "TFpgaUpdate.h"
#include "TIdentification.h"
#include "TIntelHexFile.h"
#include "TPageCheck.h"
#include "TPageFilePaths.h"
#include "TPageImportExport.h"
#include "TPageModel.h"
#include "TPageTableFile.h"
#include "TPageTransfer.h"
#include "TPresetFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>

namespace {
// The DataFlash slots of the tapering tables and the horn filter.
constexpr int kFirstTaperSlot = 11;
constexpr int kFirSlot = 15;

// A page as the command line names it.
struct PageKind
{
    QString name;
    bool table = false; // else a preset page
    // What a table page's file must hold; unused for a preset page.
    TPageCheck::Page check = TPageCheck::Page::Organ;
};

std::optional<PageKind> PageNamed(const QString& name)
{
    static const QMap<QString, PageKind> pages = {
        {QStringLiteral("organ"), {QStringLiteral("Organ"), true, TPageCheck::Page::Organ}},
        {QStringLiteral("rotary"), {QStringLiteral("Rotary"), true, TPageCheck::Page::Rotary}},
        {QStringLiteral("midicc"), {QStringLiteral("MIDI CC"), true, TPageCheck::Page::MidiCC}},
        {QStringLiteral("upper"), {QStringLiteral("Upper"), false}},
        {QStringLiteral("lower"), {QStringLiteral("Lower"), false}},
    };
    const auto it = pages.constFind(name);
    if (it == pages.cend())
        return std::nullopt;
    return *it;
}

TPresetTable& PresetsOf(TPageModel& model, const QString& page)
{
    return page == QLatin1String("upper") ? model.upperPresets() : model.lowerPresets();
}

const QStringList kTablePages = {QStringLiteral("organ"), QStringLiteral("rotary"),
                                 QStringLiteral("midicc")};

TPageTable& TableOf(TPageModel& model, const QString& page)
{
    if (page == QLatin1String("rotary"))
        return model.rotary();
    if (page == QLatin1String("midicc"))
        return model.midiCC();
    return model.organ();
}

// Where update-firmware keeps its sets: where the window keeps them, so that
// its "Restore from Backup..." finds them too.
QString BackupRoot(const QString& option)
{
    if (!option.isEmpty())
        return QFileInfo(option).absoluteFilePath();
    const QString configured = qEnvironmentVariable("ZR5_BACKUP_DIR");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ZR5 Remote");
}

// The first folder of root that exists, or its nearest existing part: a
// file there leaves no place for backup sets.
bool BackupRootBlocked(const QString& root)
{
    QFileInfo info(root);
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    return info.exists() && !info.isDir();
}

QString ShippedTableFile(const TPageFilePaths& paths, const QString& page)
{
    if (page == QLatin1String("rotary"))
        return paths.rotary;
    if (page == QLatin1String("midicc"))
        return paths.midiCC;
    return paths.organ;
}
} // namespace

TCtlRunner::TCtlRunner(const TCtlOptions& options, const QString& device, TCtlOutput& output,
                       QIODevice* terminal, QIODevice& question, QString programFolder)
    : m_options(options), m_output(output), m_programFolder(std::move(programFolder)),
      m_terminal(terminal), m_question(question), m_host(output, options.Verbose()),
      m_prompter(output, options.AssumeYes(), terminal, question), m_com(m_link, m_host),
      m_view(device), m_connection(m_com, m_record, m_host, m_prompter, m_sound, m_state, m_view)
{
}

int TCtlRunner::Run()
{
    TCtlExitCode code = TCtlExitCode::ToolFailed;
    try {
        code = Dispatch();
    } catch (const EZr5Error& error) {
        code = Fail(TCtlExitCode::BoardError, error.message());
    } catch (const std::exception& error) {
        code = Fail(TCtlExitCode::ToolFailed, QString::fromLocal8Bit(error.what()));
    }
    // Whatever went wrong after Ctrl-C or a refused confirmation went wrong
    // because of it (a refused instruction also sets the cancel flag).
    if (code != TCtlExitCode::Success && m_prompter.Refused())
        code = Fail(TCtlExitCode::Cancelled,
                    QStringLiteral("Confirmation refused (--yes answers it)"));
    else if (code != TCtlExitCode::Success && m_host.CancelRequested())
        code = Fail(TCtlExitCode::Cancelled, QStringLiteral("Cancelled"));
    m_connection.CloseLink();
    m_output.Result(m_options.Command(), ToInt(code), m_reason, m_data);
    return ToInt(code);
}

TCtlExitCode TCtlRunner::Dispatch()
{
    const QString& command = m_options.Command();
    if (command == QLatin1String("ports"))
        return Ports();
    if (command == QLatin1String("info"))
        return Info();
    if (command == QLatin1String("get"))
        return Get();
    if (command == QLatin1String("send"))
        return Send();
    if (command == QLatin1String("set"))
        return Set();
    if (command == QLatin1String("upload"))
        return Upload();
    if (TCtlProduction::Handles(command) || command == QLatin1String("station"))
        return ProductionCommand();
    if (command == QLatin1String("fpga"))
        return Fpga();
    if (command == QLatin1String("dsp"))
        return Dsp();
    if (command == QLatin1String("backup"))
        return Backup();
    if (command == QLatin1String("restore"))
        return Restore();
    if (command == QLatin1String("compare"))
        return Compare();
    if (command == QLatin1String("update-firmware"))
        return UpdateFirmware();
    return Fail(TCtlExitCode::Usage, QStringLiteral("Unknown command \"%1\"").arg(command));
}

TCtlExitCode TCtlRunner::Fail(TCtlExitCode code, const QString& reason)
{
    m_reason = reason;
    return code;
}

TCtlExitCode TCtlRunner::Ports()
{
    m_link.BuildDeviceList();
    QJsonArray ports;
    const int shown = m_link.Ftdi() ? int(qMin<quint32>(m_link.DeviceCount(), TLink::kSlots)) : 0;
    for (int i = 0; i < shown; ++i) {
        ports.append(QJsonObject{{QStringLiteral("serial"), m_link.DeviceSerial(i)},
                                 {QStringLiteral("description"), m_link.DeviceDescription(i)}});
        if (!m_output.Json())
            m_output.ConsoleLine(
                QStringLiteral("%1\t%2").arg(m_link.DeviceSerial(i), m_link.DeviceDescription(i)));
    }
    if (shown == 0)
        m_host.ConsoleLine(QStringLiteral("No FTDI cable or ZR5 USB extension found!"));
    m_data.insert(QStringLiteral("ports"), ports);
    m_link.ReleaseFtdi();
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::Connect()
{
    m_connection.BtnRescanClick();
    if (m_link.Connected())
        return TCtlExitCode::Success;
    if (!m_view.Refusal().isEmpty())
        return Fail(m_options.Port().isEmpty() ? TCtlExitCode::Usage : TCtlExitCode::NoAnswer,
                    m_view.Refusal());
    if (!m_link.Ftdi() || m_link.DeviceCount() == 0)
        return Fail(TCtlExitCode::NoAnswer,
                    QStringLiteral("No FTDI cable or ZR5 USB extension found"));
    if (!m_view.Opened())
        return Fail(TCtlExitCode::NoAnswer, QStringLiteral("The cable could not be opened"));
    return Fail(TCtlExitCode::NoAnswer, QStringLiteral("No response from the ZR5 board"));
}

TCtlExitCode TCtlRunner::Identify(TIdentification& identification)
{
    identification.SetLinkLostHandler([this] { m_connection.LinkLost(); });
    identification.ReadBoardInfo();
    if (m_host.CancelRequested())
        return Fail(TCtlExitCode::Cancelled, QStringLiteral("Cancelled"));
    // A cable gone part way stops the identification with the fields it did
    // not reach as they were: no identification to hand on or act on.
    if (!m_com.Connected() || m_com.DeviceLost())
        return Fail(TCtlExitCode::NoAnswer, QStringLiteral("Connection to the ZR5 board lost"));
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::Info()
{
    if (const TCtlExitCode code = Connect(); code != TCtlExitCode::Success)
        return code;
    TIdentification identification(m_com, m_record, m_host, m_prompter, m_state);
    if (const TCtlExitCode code = Identify(identification); code != TCtlExitCode::Success)
        return code;
    // The firmware query is the first: a board gone silent reads as the
    // no-reply value there.
    if (m_record.FirmwareVersion < 0)
        return Fail(TCtlExitCode::NoAnswer, QStringLiteral("No response from the ZR5 board"));
    identification.ShowBoardInfo();
    // A board that stopped answering part way leaves the no-reply value in
    // the fields it did not answer: that is no identification to hand on.
    if (m_record.SerialNumber == TZr5Com::ParseIntReply(TZr5Com::NoReply))
        return Fail(TCtlExitCode::NoAnswer,
                    QStringLiteral("The ZR5 board did not answer every identification query"));

    m_data.insert(QStringLiteral("firmware"), m_record.FirmwareString);
    m_data.insert(QStringLiteral("firmwareVersion"), m_record.FirmwareVersion);
    m_data.insert(QStringLiteral("fpgaVersion"), m_record.FPGAversion);
    m_data.insert(QStringLiteral("fpgaConfigMissing"), identification.FpgaConfigMissing());
    m_data.insert(QStringLiteral("serialNumber"), m_record.SerialNumber);
    m_data.insert(QStringLiteral("owner"), m_record.Owner);
    m_data.insert(QStringLiteral("scanCore"), m_record.DetectedScanCore);
    m_data.insert(QStringLiteral("scanVersion"), m_record.ScanVersion);
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::TransferPage(bool reading, const QString& page, TPageModel& model,
                                      bool reportEnd)
{
    if (const TCtlExitCode code = Connect(); code != TCtlExitCode::Success)
        return code;
    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(reading ? QStringLiteral("Reading all page parameters...")
                               : QStringLiteral("Writing all page parameters..."));
    TPageTransfer transfer(m_com, m_host);
    // A cable pulled in the middle of the page ends it with the usual
    // no-response procedure.
    transfer.SetLinkLostHandler([this] { m_connection.LinkLost(); });

    const PageKind kind = *PageNamed(page);
    const bool upper = page == QLatin1String("upper");
    TPresetTable& presets = PresetsOf(model, page);
    bool finished = false;
    if (kind.table && reading)
        finished = transfer.ReadTable(TableOf(model, page), kind.name);
    else if (kind.table)
        finished = transfer.SendTable(TableOf(model, page), kind.name);
    else if (reading)
        finished = transfer.ReadPresets(
            presets, upper ? TBoardCommand::kUpperPresetSelect : TBoardCommand::kLowerPresetSelect,
            m_options.Preset());
    else
        finished = transfer.SendPresets(presets);
    if (finished && reportEnd)
        transfer.ReportEnd();

    if (m_host.CancelRequested())
        return Fail(TCtlExitCode::Cancelled, QStringLiteral("Cancelled"));
    if (!finished)
        return Fail(TCtlExitCode::NoAnswer,
                    m_com.Connected() ? QStringLiteral("The ZR5 board stopped answering")
                                      : QStringLiteral("Connection to the ZR5 board lost"));
    if (transfer.Unanswered() > 0)
        return Fail(TCtlExitCode::NoAnswer,
                    QStringLiteral("%1 parameter(s) did not answer").arg(transfer.Unanswered()));
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::Get()
{
    const QString page = m_options.Arguments().at(0);
    const std::optional<PageKind> kind = PageNamed(page);
    if (!kind)
        return Fail(TCtlExitCode::Usage, QStringLiteral("Unknown page \"%1\"").arg(page));
    const QString path = m_options.Output();
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return Fail(TCtlExitCode::FileError,
                    QStringLiteral("Cannot write %1: the folder does not exist").arg(path));
    if (target.isDir())
        return Fail(TCtlExitCode::FileError,
                    QStringLiteral("Cannot write %1: it is a folder").arg(path));

    // The shipped file gives a table page its rows; a preset page reads all
    // its entries whatever a file holds.
    TPageModel model;
    if (kind->table) {
        if (const TCtlExitCode code = LoadShippedTables(model, {page});
            code != TCtlExitCode::Success)
            return code;
    }

    // A page with holes is not written: it would pass for the board's page.
    if (const TCtlExitCode code = TransferPage(true, page, model, false);
        code != TCtlExitCode::Success)
        return code;

    const TFileResult written = kind->table ? TPageTableFile::write(path, TableOf(model, page))
                                            : TPresetFile::write(path, PresetsOf(model, page));
    if (!written.ok())
        return Fail(TCtlExitCode::FileError, written.message());
    // Done only once the file holds the page.
    m_host.SetProgress(0);
    m_host.ReportDone();
    m_host.ConsoleLine(QStringLiteral("Saved %1 page to %2").arg(kind->name, path));
    m_data.insert(QStringLiteral("page"), page);
    m_data.insert(QStringLiteral("file"), target.absoluteFilePath());
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::Send()
{
    const QString page = m_options.Arguments().at(0);
    const QString path = m_options.Arguments().at(1);
    TPageModel model;
    if (const TCtlExitCode code = LoadPageFile(page, path, model); code != TCtlExitCode::Success)
        return code;
    m_data.insert(QStringLiteral("page"), page);
    m_data.insert(QStringLiteral("file"), QFileInfo(path).absoluteFilePath());
    if (m_options.Changed())
        return SendChanged(page, model);
    return TransferPage(false, page, model);
}

TCtlExitCode TCtlRunner::LoadPageFile(const QString& page, const QString& path, TPageModel& model)
{
    const std::optional<PageKind> kind = PageNamed(page);
    if (!kind)
        return Fail(TCtlExitCode::Usage, QStringLiteral("Unknown page \"%1\"").arg(page));
    // A table file is checked as the window's import checks it: its page's
    // numbers, each once, and values within their ranges.
    const TFileResult loaded =
        kind->table ? TPageImportExport::ReadChecked(kind->check, path, TableOf(model, page))
        : page == QLatin1String("upper") ? model.LoadUpperPresetFile(path)
                                         : model.LoadLowerPresetFile(path);
    if (!loaded.ok())
        return Fail(TCtlExitCode::FileError, loaded.message());
    // Whatever the file does not say would be taken from an empty page, sent
    // as the board's new settings or listed as a difference: such a file is
    // refused before the board is asked.
    const QStringList warnings = loaded.warningConsoleTexts();
    for (const QString& warning : warnings)
        m_host.ConsoleLine(warning);
    if (!warnings.isEmpty())
        return Fail(TCtlExitCode::FileError,
                    QStringLiteral("Not every value could be read from %1").arg(path));
    if (kind->table && TCtlPageDifferences::ComparedValues(TableOf(model, page)) == 0)
        return Fail(TCtlExitCode::FileError, QStringLiteral("%1 holds no values").arg(path));
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::LoadShippedTables(TPageModel& model, const QStringList& pages)
{
    const TPageFilePaths paths = TPageFilePaths::defaults(m_programFolder);
    for (const QString& page : pages) {
        const QString shipped = ShippedTableFile(paths, page);
        if (!QFileInfo::exists(shipped))
            return Fail(TCtlExitCode::FileError, QStringLiteral("Missing file %1").arg(shipped));
        const TFileResult loaded = TPageModel::LoadPageTableFile(TableOf(model, page), shipped);
        if (!loaded.ok())
            return Fail(TCtlExitCode::FileError, loaded.message());
    }
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::Set()
{
    static const QRegularExpression assignment(QStringLiteral("^(\\d+)=(-?\\d+)$"));
    const QString argument = m_options.Arguments().at(0);
    const QRegularExpressionMatch match = assignment.match(argument);
    bool numberOk = false;
    bool valueOk = false;
    const int number = match.hasMatch() ? match.captured(1).toInt(&numberOk) : 0;
    const int value = match.hasMatch() ? match.captured(2).toInt(&valueOk) : 0;
    if (!numberOk || !valueOk)
        return Fail(TCtlExitCode::Usage,
                    QStringLiteral("set takes N=V with decimal numbers, not \"%1\"").arg(argument));

    if (const TCtlExitCode code = Connect(); code != TCtlExitCode::Success)
        return code;
    QString reply = TZr5Com::NoReply;
    m_com.SetParam(number, value, m_options.NonVolatile(), reply);
    m_data.insert(QStringLiteral("parameter"), number);
    m_data.insert(QStringLiteral("value"), value);
    m_data.insert(QStringLiteral("nonVolatile"), m_options.NonVolatile());
    if (reply == TZr5Com::NoReply)
        return Fail(TCtlExitCode::NoAnswer,
                    QStringLiteral("No reply from the ZR5 board to %1").arg(argument));
    m_data.insert(QStringLiteral("reply"), reply.trimmed());
    m_host.ConsoleLine(reply.trimmed());
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::Upload()
{
    bool slotOk = false;
    const int slot = m_options.Arguments().at(0).toInt(&slotOk);
    const QString path = m_options.Arguments().at(1);
    const bool scanCore = slot >= 0 && slot < TDataFlashUploads::kSeparatorIndex;
    const bool taper = slot >= kFirstTaperSlot && slot < kFirSlot;
    if (!slotOk || !(scanCore || taper || slot == kFirSlot))
        return Fail(TCtlExitCode::Usage,
                    QStringLiteral("upload takes slot 0-7 (scan cores), 11-14 (tapering "
                                   "tables) or 15 (horn filter), not \"%1\"")
                        .arg(m_options.Arguments().at(0)));
    m_data.insert(QStringLiteral("slot"), slot);
    return RunImageFlow(path,
                        [&](TBlockTransfer&, TDataFlashUploads& uploads, Prompter::FileRequest&) {
                            if (scanCore)
                                uploads.BtnScanCoreClick(slot);
                            else if (taper)
                                uploads.BtnTaperClick(slot - kFirstTaperSlot + 1);
                            else
                                uploads.BtnFIRClick();
                            return TCtlExitCode::Success;
                        });
}

TCtlExitCode TCtlRunner::RunImageFlow(const QString& path, const ImageFlow& flow)
{
    if (const TCtlExitCode code = CheckImageFile(path); code != TCtlExitCode::Success)
        return code;
    if (const TCtlExitCode code = Connect(); code != TCtlExitCode::Success)
        return code;
    TFileBuffer buffer;
    TBlockTransfer transfer(m_com, m_host, m_prompter, buffer);
    transfer.SetLinkLostHandler([this] { m_connection.LinkLost(); });
    // The flow's open dialog is answered with the file named.
    Prompter::FileRequest dialog;
    m_prompter.SetFileAnswer(path);
    TDataFlashUploads uploads(transfer, m_com, m_host, m_prompter, dialog);
    m_com.ResetErrors();
    const TCtlExitCode code = flow(transfer, uploads, dialog);
    m_data.insert(QStringLiteral("file"), QFileInfo(path).absoluteFilePath());
    if (code != TCtlExitCode::Success)
        return code;
    return TransferOutcome();
}

TCtlExitCode TCtlRunner::CheckImageFile(const QString& path)
{
    // The flows would only warn about these, after connecting.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(TCtlExitCode::FileError,
                    QStringLiteral("Cannot open file %1: %2").arg(path, file.errorString()));
    if (file.size() > TFileBuffer::kSize)
        return Fail(TCtlExitCode::FileError,
                    QStringLiteral("File %1 is larger than 4 MiB").arg(path));
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::TransferOutcome()
{
    if (m_host.CancelRequested())
        return Fail(TCtlExitCode::Cancelled, QStringLiteral("Cancelled"));
    if (!m_com.Connected())
        return Fail(TCtlExitCode::NoAnswer, QStringLiteral("Connection to the ZR5 board lost"));
    // Packets that went through on a retry count errors too; only the error
    // box at the end of the retries says the image did not get there.
    if (!m_prompter.LastError().isEmpty())
        return Fail(m_com.ErrorKind() == TErrorKind::CancelErr ? TCtlExitCode::BoardError
                                                               : TCtlExitCode::NoAnswer,
                    m_prompter.LastError());
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::CableChosenFirst()
{
    // A cable missing now may be plugged in while the first box waits.
    if (!m_options.Port().isEmpty())
        return TCtlExitCode::Success;
    m_link.BuildDeviceList();
    const QList<ConnectionView::DeviceRow> rows = m_connection.DeviceRows();
    m_link.ReleaseFtdi();
    if (rows.size() > 1 && m_view.ChooseDevice(rows) < 0)
        return Fail(TCtlExitCode::Usage, m_view.Refusal());
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::ProductionCommand()
{
    // The run reaches the board only after it programmed a controller, and
    // finalize's connect flow would hide why it failed: a cable that cannot
    // be chosen is refused before anything runs.
    if (m_options.Command() == QLatin1String("production") ||
        m_options.Command() == QLatin1String("finalize")) {
        if (const TCtlExitCode code = CableChosenFirst(); code != TCtlExitCode::Success)
            return code;
    }
    std::optional<TCtlSimulatedClock> simulatedTime;
    if (m_options.SimulatedTime())
        simulatedTime.emplace();
    if (m_options.Command() == QLatin1String("station"))
        return TCtlStation(m_options, m_output, m_host).Run(m_reason, m_data);
    // The one box of a run that asks OK or Cancel offers a retry of the
    // reverb copy; its Cancel goes on without the reverb program.
    m_prompter.SetOnDeclined([] {});
    TCtlProduction production({m_options, m_com, m_record, m_host, m_prompter, m_sound,
                               m_connection, m_state, m_output, m_terminal, m_question,
                               m_programFolder});
    return production.Run(m_reason, m_data);
}

TCtlExitCode TCtlRunner::Unfinished(int doneBefore, const QString& what, TCtlExitCode onError)
{
    if (m_host.DoneReports() > doneBefore)
        return TCtlExitCode::Success;
    // The flow's own error line says best what stopped it.
    if (!m_host.LastErrorLine().isEmpty())
        return Fail(onError, m_host.LastErrorLine());
    return Fail(TCtlExitCode::NoAnswer, QStringLiteral("The %1 did not complete").arg(what));
}

TCtlExitCode TCtlRunner::Fpga()
{
    TIdentification identification(m_com, m_record, m_host, m_prompter, m_state);
    int done = 0;
    const TCtlExitCode code = RunImageFlow(
        m_options.Arguments().at(0),
        [&](TBlockTransfer& transfer, TDataFlashUploads& uploads, Prompter::FileRequest& dialog) {
            TFpgaUpdate update(transfer, uploads, identification, m_com, m_record, m_host,
                               m_prompter, dialog);
            // What the window knows from connecting: whether the jumper is
            // needed, which is then set by hand.
            if (const TCtlExitCode identified = Identify(identification);
                identified != TCtlExitCode::Success)
                return identified;
            m_prompter.ConfirmInstructions([this] { m_host.SetCancelFlag(1); });
            done = m_host.DoneReports();
            update.UpdateFPGAClick();
            return TCtlExitCode::Success;
        });
    m_data.insert(QStringLiteral("fpgaVersion"), m_record.FPGAversion);
    if (code != TCtlExitCode::Success)
        return code;
    if (identification.FpgaConfigMissing())
        return Fail(TCtlExitCode::BoardError,
                    QStringLiteral("The board reports no valid FPGA configuration after the "
                                   "update"));
    return Unfinished(done, QStringLiteral("FPGA update"));
}

TCtlExitCode TCtlRunner::Dsp()
{
    int done = 0;
    const TCtlExitCode code =
        RunImageFlow(m_options.Arguments().at(0), [&](TBlockTransfer& transfer, TDataFlashUploads&,
                                                      Prompter::FileRequest& dialog) {
            TDspUpdate update(transfer, m_com, m_host, m_prompter, m_sound, dialog);
            // The copy into the DSP needs the I2C jumpers set by hand.
            m_prompter.ConfirmInstructions([this] { m_host.SetCancelFlag(1); });
            done = m_host.DoneReports();
            update.BtnDSPClick();
            return TCtlExitCode::Success;
        });
    if (code != TCtlExitCode::Success)
        return code;
    // A copy the board never confirmed is a missing reply, not a refusal.
    return Unfinished(done, QStringLiteral("DSP update"),
                      m_com.ErrorKind() == TErrorKind::TimeOutErr ? TCtlExitCode::NoAnswer
                                                                  : TCtlExitCode::BoardError);
}

TCtlExitCode TCtlRunner::Backup()
{
    // The set's folder is named from the root: a relative one would be named
    // against the wrong folder.
    const QString root = QFileInfo(m_options.Arguments().at(0)).absoluteFilePath();
    if (QFileInfo(root).exists() && !QFileInfo(root).isDir())
        return Fail(TCtlExitCode::FileError, QStringLiteral("%1 is not a folder").arg(root));
    TPageModel layout;
    if (const TCtlExitCode code = LoadShippedTables(layout, kTablePages);
        code != TCtlExitCode::Success)
        return code;
    if (const TCtlExitCode code = Connect(); code != TCtlExitCode::Success)
        return code;

    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(QStringLiteral("Reading current ZR5 data"));
    TBackupSet set;
    const TBackupTransfer::Result read = TBackupTransfer(m_com, m_host).ReadBoard(layout, set);
    m_host.SetProgress(0);
    m_data.insert(QStringLiteral("values"), read.values);
    m_data.insert(QStringLiteral("total"), read.total);
    // An incomplete set is never written: restored, it would pass for the
    // board's settings.
    if (read.outcome == TBackupTransfer::Outcome::Cancelled)
        return Fail(TCtlExitCode::Cancelled, QStringLiteral("Cancelled"));
    if (read.outcome == TBackupTransfer::Outcome::NoReply)
        return Fail(TCtlExitCode::NoAnswer,
                    QStringLiteral("No reply from the board for parameter %1; no backup set "
                                   "written")
                        .arg(read.parameter));

    QString folder;
    const TFileResult written = set.Write(root, QDateTime::currentDateTime(), &folder);
    if (!written.ok())
        return Fail(TCtlExitCode::FileError, written.message());
    m_host.ConsoleLine(QStringLiteral("%1 values read").arg(read.values));
    m_host.ConsoleLine(QStringLiteral("Backup set: ") + QDir::toNativeSeparators(folder));
    m_host.ReportDone();
    m_data.insert(QStringLiteral("folder"), QFileInfo(folder).absoluteFilePath());
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::Restore()
{
    // A folder of sets gives its newest; else the folder is a set itself.
    const QString named = QFileInfo(m_options.Arguments().at(0)).absoluteFilePath();
    const QList<TBackupSet::Entry> sets = TBackupSet::List(named);
    const QString folder = sets.isEmpty() ? named : sets.constFirst().folder;
    TBackupSet set;
    const TFileResult read = set.Read(folder);
    if (!read.ok())
        return Fail(TCtlExitCode::FileError, read.message());
    if (const TCtlExitCode code = Connect(); code != TCtlExitCode::Success)
        return code;

    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(QStringLiteral("Writing backup set ") + QDir::toNativeSeparators(folder) +
                       QStringLiteral(" to the board"));
    const TPageModel::Pages all = TPageModel::OrganPage | TPageModel::RotaryPage |
                                  TPageModel::MidiCCPage | TPageModel::UpperPage |
                                  TPageModel::LowerPage;
    const TBackupTransfer::Result sent = TBackupTransfer(m_com, m_host).SendToBoard(set, all);
    m_host.SetProgress(0);
    const QString counts =
        QStringLiteral("%1 of %2 values restored").arg(sent.values).arg(sent.total);
    m_host.ConsoleLine(counts);
    m_data.insert(QStringLiteral("folder"), QFileInfo(folder).absoluteFilePath());
    m_data.insert(QStringLiteral("values"), sent.values);
    m_data.insert(QStringLiteral("total"), sent.total);
    if (sent.outcome == TBackupTransfer::Outcome::Cancelled)
        return Fail(TCtlExitCode::Cancelled, QStringLiteral("Cancelled: ") + counts);
    if (sent.outcome == TBackupTransfer::Outcome::NoReply)
        return Fail(
            TCtlExitCode::NoAnswer,
            QStringLiteral("No reply from the board for parameter %1: ").arg(sent.parameter) +
                counts);
    m_host.ReportDone();
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::ReadDifferences(const QString& page, TPageModel& file,
                                         QList<TCtlPageDifferences::Row>& rows, int& compared)
{
    // The board's values go into a copy of the file's page, row for row.
    TPageModel board;
    const bool table = PageNamed(page)->table;
    if (table)
        TableOf(board, page) = TableOf(file, page);
    else
        PresetsOf(board, page) = PresetsOf(file, page);
    if (const TCtlExitCode code = TransferPage(true, page, board, false);
        code != TCtlExitCode::Success)
        return code;
    rows = table ? TCtlPageDifferences::OfTables(TableOf(file, page), TableOf(board, page))
                 : TCtlPageDifferences::OfPresets(PresetsOf(file, page), PresetsOf(board, page));
    compared = table ? TCtlPageDifferences::ComparedValues(TableOf(file, page))
                     : TCtlPageDifferences::ComparedValues(PresetsOf(file, page));
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::Compare()
{
    const QString page = m_options.Arguments().at(0);
    const QString path = m_options.Arguments().at(1);
    TPageModel file;
    if (const TCtlExitCode code = LoadPageFile(page, path, file); code != TCtlExitCode::Success)
        return code;
    QList<TCtlPageDifferences::Row> rows;
    int compared = 0;
    if (const TCtlExitCode code = ReadDifferences(page, file, rows, compared);
        code != TCtlExitCode::Success)
        return code;

    QJsonArray differences;
    if (!rows.isEmpty() && !m_output.Json())
        m_output.ConsoleLine(QStringLiteral("Parameter\tName\tFile\tBoard"));
    for (const TCtlPageDifferences::Row& row : rows) {
        differences.append(QJsonObject{{QStringLiteral("parameter"), row.parameter},
                                       {QStringLiteral("name"), row.name},
                                       {QStringLiteral("file"), row.fileValue},
                                       {QStringLiteral("board"), row.boardValue}});
        if (!m_output.Json())
            m_output.ConsoleLine(QStringLiteral("%1\t%2\t%3\t%4")
                                     .arg(row.parameter)
                                     .arg(row.name)
                                     .arg(row.fileValue)
                                     .arg(row.boardValue));
    }
    m_host.ConsoleLine(QStringLiteral("%1 of %2 values differ").arg(rows.size()).arg(compared));
    m_data.insert(QStringLiteral("page"), page);
    m_data.insert(QStringLiteral("file"), QFileInfo(path).absoluteFilePath());
    m_data.insert(QStringLiteral("compared"), compared);
    m_data.insert(QStringLiteral("differences"), differences);
    if (!rows.isEmpty())
        return Fail(TCtlExitCode::Differences,
                    QStringLiteral("%1 value(s) differ from the board").arg(rows.size()));
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::SendChanged(const QString& page, TPageModel& file)
{
    QList<TCtlPageDifferences::Row> rows;
    int compared = 0;
    // Without every value of the board known, "unchanged" would be a guess.
    if (const TCtlExitCode code = ReadDifferences(page, file, rows, compared);
        code != TCtlExitCode::Success)
        return code;

    m_host.ConsoleLine(
        QStringLiteral("Writing %1 changed of %2 values...").arg(rows.size()).arg(compared));
    QList<int> indexes;
    for (const TCtlPageDifferences::Row& row : rows)
        indexes.append(row.index);
    TPageTransfer transfer(m_com, m_host);
    transfer.SetLinkLostHandler([this] { m_connection.LinkLost(); });
    // What the board confirmed taking: a write stopped part way leaves the
    // rest unknown.
    TBoardImage taken;
    transfer.SetBoardImage(&taken);
    if (const PageKind kind = *PageNamed(page); kind.table)
        transfer.SendTableRows(TableOf(file, page), kind.name, indexes);
    else
        transfer.SendPresetEntries(PresetsOf(file, page), indexes);
    int written = 0;
    for (const TCtlPageDifferences::Row& row : rows)
        written += taken.ValueOf(row.parameter) ? 1 : 0;
    m_host.SetProgress(0);
    m_data.insert(QStringLiteral("compared"), compared);
    m_data.insert(QStringLiteral("changed"), int(rows.size()));
    m_data.insert(QStringLiteral("written"), written);
    const QString counts =
        QStringLiteral("%1 of %2 changed values written").arg(written).arg(rows.size());
    m_host.ConsoleLine(counts);
    if (m_host.CancelRequested())
        return Fail(TCtlExitCode::Cancelled, QStringLiteral("Cancelled: ") + counts);
    if (written < rows.size())
        return Fail(TCtlExitCode::NoAnswer,
                    QStringLiteral("The ZR5 board did not answer every write: ") + counts);
    m_host.ReportDone();
    return TCtlExitCode::Success;
}

TToolResult TCtlRunner::RunAvrdude(const QString& program, const QString& parameters,
                                   const std::function<QString(const QString&)>& portMap,
                                   const QString& fallback)
{
    TExternalTool tool(m_host);
    tool.SetFallbackProgram(fallback);
    tool.SetPortMap(portMap);
    tool.SetPrompter(&m_prompter);
    tool.SetTimeoutMs(TAvrUpdate::kToolTimeoutMs);
    // A Ctrl-C the user then declines to act on is forgotten, or the tool's
    // cancel check would ask again at once; a later one asks anew.
    m_prompter.SetOnDeclined([] {
        TCtlSignals::Reset();
        TCtlSignals::InstallInterruptHandler();
    });
    const TToolResult result = tool.RunExternalTool(program, parameters, false);
    m_prompter.SetOnDeclined({});
    return result;
}

TCtlExitCode TCtlRunner::UpdateFirmware()
{
    const QString flashFile = m_options.Arguments().at(0);
    const QString eepromFile = TAvrUpdate::EepromFileOf(flashFile);
    // Checked before the board is touched; the flow would find out only
    // after the backup.
    const QPair<QString, quint32> files[] = {{flashFile, TIntelHexFile::kFlashLimit},
                                             {eepromFile, TIntelHexFile::kEepromLimit}};
    for (const auto& [path, limit] : files) {
        if (!QFileInfo(path).isFile())
            return Fail(TCtlExitCode::FileError, QStringLiteral("File not found: %1").arg(path));
        const TIntelHexFile::Check check = TIntelHexFile::CheckFile(path, limit);
        if (!check.ok)
            return Fail(TCtlExitCode::FileError, QStringLiteral("Not a valid Intel HEX file: ") +
                                                     TIntelHexFile::Describe(path, check));
    }
    // Found out only after every value was read, and the board left alone.
    const QString backupRoot = BackupRoot(m_options.BackupDir());
    if (BackupRootBlocked(backupRoot))
        return Fail(TCtlExitCode::FileError,
                    QStringLiteral("No folder for backups: %1").arg(backupRoot));
    TPageModel pages;
    if (const TCtlExitCode code = LoadShippedTables(pages, kTablePages);
        code != TCtlExitCode::Success)
        return code;
    if (const TCtlExitCode code = Connect(); code != TCtlExitCode::Success)
        return code;

    m_record.RestoreOrgan = m_options.Restore().contains(QStringLiteral("organ"));
    m_record.RestoreMidi = m_options.Restore().contains(QStringLiteral("midicc"));
    m_record.RestorePresets = m_options.Restore().contains(QStringLiteral("presets"));
    TIdentification identification(m_com, m_record, m_host, m_prompter, m_state);
    TCtlAvrUpdateView updateView;
    Prompter::FileRequest dialog;
    m_prompter.SetFileAnswer(flashFile);
    TAvrUpdate update(m_com, m_record, m_host, m_prompter, m_sound, m_connection, identification,
                      pages, updateView, dialog);
    // What the window knows from connecting: the firmware's way into its
    // boot loader, and whether the CONF_DIS jumper is needed.
    if (const TCtlExitCode code = Identify(identification); code != TCtlExitCode::Success)
        return code;
#ifdef Q_OS_WIN
    const QString besideUs = m_programFolder + QStringLiteral("/avrdude.exe");
#else
    const QString besideUs = m_programFolder + QStringLiteral("/avrdude");
#endif
    const QString program = m_options.Tool().isEmpty() ? besideUs : m_options.Tool();
    const QString fallback = m_options.Tool().isEmpty()
                                 ? QStandardPaths::findExecutable(QStringLiteral("avrdude"))
                                 : QString();
    update.SetToolPaths(program, fallback);
    update.SetBackupFolder(backupRoot);
    std::optional<TToolResult> ran;
    update.SetToolRunner([&](const QString& path, const QString& parameters,
                             const std::function<QString(const QString&)>& portMap) {
        ran = m_toolRunner ? m_toolRunner(path, parameters, portMap)
                           : RunAvrdude(path, parameters, portMap, fallback);
        return *ran;
    });
    // Jumpers and the RESET of old firmware are set by hand.
    m_prompter.ConfirmInstructions([this] { m_host.SetCancelFlag(1); });
    const int done = m_host.DoneReports();
    update.UpdateAVRClick();

    m_data.insert(QStringLiteral("file"), QFileInfo(flashFile).absoluteFilePath());
    if (!update.BackupSetFolder().isEmpty())
        m_data.insert(QStringLiteral("backupSet"),
                      QFileInfo(update.BackupSetFolder()).absoluteFilePath());
    m_data.insert(QStringLiteral("firmware"), m_record.FirmwareString);
    if (ran && !ran->Succeeded())
        return Fail(TCtlExitCode::ToolFailed,
                    ran->FailureLine().remove(QStringLiteral("##### Error: ")) +
                        QStringLiteral("; the board waits in its boot loader, its settings are "
                                       "in the backup set ") +
                        QDir::toNativeSeparators(update.BackupSetFolder()));
    if (update.BackupNotWritten())
        return Fail(TCtlExitCode::FileError, m_host.LastErrorLine());
    // The tool missing is the one error box of the flow.
    if (!ran && !m_prompter.LastError().isEmpty())
        return Fail(TCtlExitCode::ToolFailed, m_prompter.LastError());
    // Its errors after the tool are a board that does not come back.
    return Unfinished(done, QStringLiteral("firmware update"), TCtlExitCode::NoAnswer);
}

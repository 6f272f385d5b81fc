#include "TCtlRunner.h"

#include "EZr5Error.h"
#include "TBlockTransfer.h"
#include "TCtlOutput.h"
#include "TDataFlashUploads.h"
#include "TFileBuffer.h"
#include "TIdentification.h"
#include "TPageFilePaths.h"
#include "TPageModel.h"
#include "TPageTableFile.h"
#include "TPageTransfer.h"
#include "TPresetFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

namespace {
// The parameters that select the preset a preset page plays.
constexpr int kUpperPresetParam = 413;
constexpr int kLowerPresetParam = 414;
// The DataFlash slots of the tapering tables and the horn filter.
constexpr int kFirstTaperSlot = 11;
constexpr int kFirSlot = 15;

// A page as the command line names it.
struct PageKind
{
    QString name;
    bool table = false; // else a preset page
};

std::optional<PageKind> PageNamed(const QString& name)
{
    static const QMap<QString, PageKind> pages = {
        {QStringLiteral("organ"), {QStringLiteral("Organ"), true}},
        {QStringLiteral("rotary"), {QStringLiteral("Rotary"), true}},
        {QStringLiteral("midicc"), {QStringLiteral("MIDI CC"), true}},
        {QStringLiteral("upper"), {QStringLiteral("Upper"), false}},
        {QStringLiteral("lower"), {QStringLiteral("Lower"), false}},
    };
    const auto it = pages.constFind(name);
    if (it == pages.cend())
        return std::nullopt;
    return *it;
}

TPageTable& TableOf(TPageModel& model, const QString& page)
{
    if (page == QLatin1String("rotary"))
        return model.rotary();
    if (page == QLatin1String("midicc"))
        return model.midiCC();
    return model.organ();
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
      m_host(output, options.Verbose()),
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
    // because of it.
    if (code != TCtlExitCode::Success && m_host.CancelRequested())
        code = Fail(TCtlExitCode::Cancelled, QStringLiteral("Cancelled"));
    else if (code != TCtlExitCode::Success && m_prompter.Refused())
        code = Fail(TCtlExitCode::Cancelled,
                    QStringLiteral("Confirmation refused (--yes answers it)"));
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

TCtlExitCode TCtlRunner::Info()
{
    if (const TCtlExitCode code = Connect(); code != TCtlExitCode::Success)
        return code;
    TIdentification identification(m_com, m_record, m_host, m_prompter, m_state);
    identification.ReadBoardInfo();
    if (m_host.CancelRequested())
        return Fail(TCtlExitCode::Cancelled, QStringLiteral("Cancelled"));
    // The firmware query is the first: a board gone silent reads as the
    // no-reply value there.
    if (m_record.FirmwareVersion < 0)
        return Fail(TCtlExitCode::NoAnswer, QStringLiteral("No response from the ZR5 board"));
    identification.ShowBoardInfo();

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

TCtlExitCode TCtlRunner::TransferPage(bool reading, const QString& page, TPageModel& model)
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
    TPresetTable& presets = upper ? model.upperPresets() : model.lowerPresets();
    bool finished = false;
    if (kind.table && reading)
        finished = transfer.ReadTable(TableOf(model, page), kind.name);
    else if (kind.table)
        finished = transfer.SendTable(TableOf(model, page), kind.name);
    else if (reading)
        finished = transfer.ReadPresets(presets, upper ? kUpperPresetParam : kLowerPresetParam,
                                        m_options.Preset());
    else
        finished = transfer.SendPresets(presets);
    if (finished)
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

    // The shipped file gives a table page its rows; a preset page reads all
    // its entries whatever a file holds.
    TPageModel model;
    if (kind->table) {
        const QString shipped = ShippedTableFile(TPageFilePaths::defaults(m_programFolder), page);
        if (!QFileInfo::exists(shipped))
            return Fail(TCtlExitCode::FileError, QStringLiteral("Missing file %1").arg(shipped));
        const TFileResult loaded = TPageModel::LoadPageTableFile(TableOf(model, page), shipped);
        if (!loaded.ok())
            return Fail(TCtlExitCode::FileError, loaded.message());
    }

    // A page with holes is not written: it would pass for the board's page.
    if (const TCtlExitCode code = TransferPage(true, page, model); code != TCtlExitCode::Success)
        return code;

    const TFileResult written = kind->table ? TPageTableFile::write(path, TableOf(model, page))
                                : page == QLatin1String("upper")
                                    ? TPresetFile::write(path, model.upperPresets())
                                    : TPresetFile::write(path, model.lowerPresets());
    if (!written.ok())
        return Fail(TCtlExitCode::FileError, written.message());
    m_host.ConsoleLine(QStringLiteral("Saved %1 page to %2").arg(kind->name, path));
    m_data.insert(QStringLiteral("page"), page);
    m_data.insert(QStringLiteral("file"), target.absoluteFilePath());
    return TCtlExitCode::Success;
}

TCtlExitCode TCtlRunner::Send()
{
    const QString page = m_options.Arguments().at(0);
    const QString path = m_options.Arguments().at(1);
    const std::optional<PageKind> kind = PageNamed(page);
    if (!kind)
        return Fail(TCtlExitCode::Usage, QStringLiteral("Unknown page \"%1\"").arg(page));

    TPageModel model;
    const TFileResult loaded = kind->table
                                   ? TPageModel::LoadPageTableFile(TableOf(model, page), path)
                               : page == QLatin1String("upper") ? model.LoadUpperPresetFile(path)
                                                                : model.LoadLowerPresetFile(path);
    if (!loaded.ok())
        return Fail(TCtlExitCode::FileError, loaded.message());
    for (const QString& warning : loaded.warningConsoleTexts())
        m_host.ConsoleLine(warning);

    m_data.insert(QStringLiteral("page"), page);
    m_data.insert(QStringLiteral("file"), QFileInfo(path).absoluteFilePath());
    return TransferPage(false, page, model);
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
    // The flow would only warn about these, after connecting.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(TCtlExitCode::FileError,
                    QStringLiteral("Cannot open file %1: %2").arg(path, file.errorString()));
    if (file.size() > TFileBuffer::kSize)
        return Fail(TCtlExitCode::FileError,
                    QStringLiteral("File %1 is larger than 4 MiB").arg(path));
    file.close();

    if (const TCtlExitCode code = Connect(); code != TCtlExitCode::Success)
        return code;
    TFileBuffer buffer;
    TBlockTransfer transfer(m_com, m_host, m_prompter, buffer);
    transfer.SetLinkLostHandler([this] { m_connection.LinkLost(); });
    Prompter::FileRequest dialog;
    m_prompter.SetFileAnswer(path);
    TDataFlashUploads uploads(transfer, m_com, m_host, m_prompter, dialog);
    m_com.ResetErrors();
    if (scanCore)
        uploads.BtnScanCoreClick(slot);
    else if (taper)
        uploads.BtnTaperClick(slot - kFirstTaperSlot + 1);
    else
        uploads.BtnFIRClick();

    m_data.insert(QStringLiteral("slot"), slot);
    m_data.insert(QStringLiteral("file"), QFileInfo(path).absoluteFilePath());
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

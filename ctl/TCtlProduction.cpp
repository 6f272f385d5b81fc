#include "TCtlProduction.h"

#include "TBlockTransfer.h"
#include "TConnection.h"
#include "TCtlHost.h"
#include "TCtlOperatorPrompter.h"
#include "TCtlOptions.h"
#include "TCtlOutput.h"
#include "TCtlProductionConsole.h"
#include "TDataFlashUploads.h"
#include "TDspUpdate.h"
#include "TFileBuffer.h"
#include "TFpgaUpdate.h"
#include "TIdentification.h"
#include "TMaintenance.h"
#include "TOperationGuard.h"
#include "TPageFilePaths.h"
#include "TPageModel.h"
#include "TPageTransfer.h"
#include "TProduction.h"
#include "TProductionBoard.h"
#include "TProductionLog.h"
#include "TProductionTool.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QSysInfo>

#include <memory>

namespace {
// Nothing of the window to clear on the command line.
class NoMaintenanceView : public MaintenanceView
{
public:
    void ClearSwitches() override {}
};

QString LastError(const QStringList& lines)
{
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->startsWith(QLatin1String("##### Error: ")))
            return it->mid(13);
    }
    return {};
}

bool EndsDone(const QStringList& lines)
{
    return lines.size() >= 2 && lines.at(lines.size() - 2) == QLatin1String("Done.");
}
} // namespace

// Everything a production command drives, built as the window builds it,
// on the command line's console.
struct TCtlProductionFlows
{
    TCtlProductionFlows(const TCtlProduction::Parts& parts, const QString& toolPath)
        : console(parts.host, parts.output),
          prompter(parts.prompter, console, parts.options.AssumeYes(), parts.terminal,
                   parts.question),
          identification(parts.com, parts.record, console, prompter, parts.state),
          buffer(std::make_unique<TFileBuffer>()), transfer(parts.com, console, prompter, *buffer),
          uploads(transfer, parts.com, console, prompter, dialog),
          fpga(transfer, uploads, identification, parts.com, parts.record, console, prompter,
               dialog),
          dsp(transfer, parts.com, console, prompter, parts.sound, dialog),
          maintenance(parts.com, parts.record, console, identification, maintenanceView),
          board(parts.com, console, parts.connection, identification, fpga, dsp, maintenance),
          tool(console, toolPath,
               [] { return QStandardPaths::findExecutable(QStringLiteral("avrdude")); }),
          production(parts.com, parts.record, pages, console, prompter, parts.sound, console, tool,
                     board, toolPath, guard)
    {
        TConnection& connection = parts.connection;
        transfer.SetLinkLostHandler([&connection] { connection.LinkLost(); });
        identification.SetLinkLostHandler([&connection] { connection.LinkLost(); });
    }

    TCtlProductionConsole console;
    TCtlOperatorPrompter prompter;
    TIdentification identification;
    Prompter::FileRequest dialog;
    std::unique_ptr<TFileBuffer> buffer;
    TBlockTransfer transfer;
    TDataFlashUploads uploads;
    TFpgaUpdate fpga;
    TDspUpdate dsp;
    NoMaintenanceView maintenanceView;
    TMaintenance maintenance;
    TProductionBoard board;
    TProductionTool tool;
    TPageModel pages;
    TOperationGuard guard;
    TProduction production;
};

TCtlProduction::TCtlProduction(Parts parts) : m_parts(std::move(parts)) {}

bool TCtlProduction::Handles(const QString& command)
{
    return command == QLatin1String("production") || command == QLatin1String("fuses") ||
           command == QLatin1String("finalize");
}

namespace {
QString ToolPath(const TCtlOptions& options, const QString& programFolder)
{
    if (!options.Tool().isEmpty())
        return QFileInfo(options.Tool()).absoluteFilePath();
    return QDir(programFolder).filePath(QStringLiteral("avrdude"));
}

QString LogFolder(const TCtlOptions& options)
{
    return options.ProductionFolder().isEmpty()
               ? TProductionLog::DefaultFolder()
               : QFileInfo(options.ProductionFolder()).absoluteFilePath();
}

QString StationName(const TCtlOptions& options)
{
    return options.Station().isEmpty() ? QSysInfo::machineHostName() : options.Station();
}
} // namespace

TCtlExitCode TCtlProduction::Run(QString& reason, QJsonObject& data)
{
    const QString& command = m_parts.options.Command();
    // Paths typed on the command line are the caller's, whatever folder the
    // production files lie in.
    m_toolPath = ToolPath(m_parts.options, m_parts.programFolder);
    m_logFolder = LogFolder(m_parts.options);
    if (command == QLatin1String("finalize"))
        return Finalize(reason, data);
    if (m_parts.options.Programmer().isEmpty()) {
        reason = QStringLiteral("%1 needs --programmer PORT (the ISP programmer's COM number or "
                                "device)")
                     .arg(command);
        return TCtlExitCode::Usage;
    }
    // The production files and the tool's configuration lie in the working
    // folder, as they do beside the window.
    const QString files = m_parts.options.FilesFolder();
    if (!files.isEmpty() && !QDir::setCurrent(files)) {
        reason = QStringLiteral("Cannot use the folder %1").arg(files);
        return TCtlExitCode::FileError;
    }
    return command == QLatin1String("fuses") ? Fuses(reason, data) : Production(reason, data);
}

TCtlExitCode TCtlProduction::Production(QString& reason, QJsonObject& data)
{
    const TCtlOptions& options = m_parts.options;
    TCtlProductionFlows flows(m_parts, m_toolPath);
    TProductionLog log(m_logFolder);
    log.SetJson(options.Json());
    const QString station = StationName(options);
    flows.production.SetLog(&log, station);

    const bool passed = flows.production.ProdProgClick(options.Firmware(), options.Programmer());

    const TProductionLog::Entry& run = flows.production.LastRun();
    QJsonObject errors;
    for (auto it = run.errors.cbegin(); it != run.errors.cend(); ++it)
        errors.insert(it.key(), it.value());
    data.insert(QStringLiteral("station"), station);
    data.insert(QStringLiteral("programmer"), run.programmerPort);
    data.insert(QStringLiteral("serial"), run.serialNumber);
    data.insert(QStringLiteral("firmware"), run.firmware);
    data.insert(QStringLiteral("fpga"), run.fpga);
    data.insert(QStringLiteral("result"), passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    data.insert(QStringLiteral("errors"), errors);
    data.insert(QStringLiteral("durationMs"), run.durationMs);
    data.insert(QStringLiteral("toolOutput"), run.toolOutput);
    data.insert(QStringLiteral("productionLog"), log.CsvPath());
    // A board that passed without its line in the log has no record: a
    // station must not count it as done.
    if (passed && !flows.production.LogError().isEmpty()) {
        reason = QStringLiteral("The board passed, but its line is not in the production log: ") +
                 flows.production.LogError();
        return TCtlExitCode::FileError;
    }
    if (passed)
        return TCtlExitCode::Success;
    // The run raised the cancel flag to stop after a silent board; a Ctrl-C
    // still counts, the signal keeps it.
    if (flows.production.BoardSilent())
        m_parts.host.SetCancelFlag(0);

    const QStringList& lines = flows.console.Lines();
    reason = LastError(lines);
    if (reason.isEmpty())
        reason = QStringLiteral("Production run not completed");
    if (flows.prompter.Refused()) {
        reason = QStringLiteral("The operator's confirmation could not be asked (--yes answers "
                                "it)");
        return TCtlExitCode::Cancelled;
    }
    if (m_parts.host.CancelRequested())
        return TCtlExitCode::Cancelled;
    if (reason.startsWith(QLatin1String("AVRdude")) || reason.startsWith(QLatin1String("DIAMEX")))
        return TCtlExitCode::ToolFailed;
    if (run.errors.contains(QStringLiteral("FileErr")) && run.errors.size() == 1)
        return TCtlExitCode::FileError;
    if (!m_parts.com.Connected() || run.errors.contains(QStringLiteral("SyncErr")) ||
        flows.production.BoardSilent())
        return TCtlExitCode::NoAnswer;
    return TCtlExitCode::BoardError;
}

TCtlExitCode TCtlProduction::Fuses(QString& reason, QJsonObject& data)
{
    const TCtlOptions& options = m_parts.options;
    TCtlProductionFlows flows(m_parts, m_toolPath);
    TProductionLog log(m_logFolder);
    flows.production.SetLog(&log, StationName(options));
    flows.production.BtnSetFuseBits(options.Programmer());
    data.insert(QStringLiteral("programmer"), options.Programmer());
    return Ending(flows.console.Lines(), QStringLiteral("Fuse repair"), TCtlExitCode::ToolFailed,
                  reason);
}

TCtlExitCode TCtlProduction::Ending(const QStringList& lines, const QString& what,
                                    TCtlExitCode failure, QString& reason) const
{
    if (EndsDone(lines))
        return TCtlExitCode::Success;
    if (m_parts.host.CancelRequested())
        return TCtlExitCode::Cancelled;
    reason = LastError(lines);
    if (reason.isEmpty())
        reason = what + QStringLiteral(" not completed");
    return failure;
}

TCtlExitCode TCtlProduction::Finalize(QString& reason, QJsonObject& data)
{
    TCtlProductionFlows flows(m_parts, m_toolPath);
    // Finalize makes the organ page's settings permanent: the page as the
    // board holds it, as the window has it after connecting.
    TPageTable& organ = flows.pages.organ();
    const QString shipped = TPageFilePaths::defaults(m_parts.programFolder).organ;
    const TFileResult loaded = TPageModel::LoadPageTableFile(organ, shipped);
    if (!loaded.ok()) {
        reason = loaded.message();
        return TCtlExitCode::FileError;
    }
    m_parts.connection.BtnRescanClick();
    if (!m_parts.com.Connected()) {
        reason = QStringLiteral("No response from the ZR5 board");
        return TCtlExitCode::NoAnswer;
    }
    // The window identifies the board on connecting; the factory save
    // depends on the firmware found.
    flows.identification.ReadBoardInfo();
    if (m_parts.host.CancelRequested())
        return TCtlExitCode::Cancelled;
    if (!m_parts.com.Connected() || m_parts.com.DeviceLost()) {
        reason = QStringLiteral("Connection to the ZR5 board lost");
        return TCtlExitCode::NoAnswer;
    }
    TPageTransfer transfer(m_parts.com, flows.console);
    transfer.SetLinkLostHandler([this] { m_parts.connection.LinkLost(); });
    flows.console.SetCancelFlag(0);
    const bool read = transfer.ReadTable(organ, QStringLiteral("Organ"));
    if (m_parts.host.CancelRequested())
        return TCtlExitCode::Cancelled;
    if (!read || transfer.Unanswered() > 0) {
        reason = QStringLiteral("The organ page could not be read from the board");
        return TCtlExitCode::NoAnswer;
    }

    flows.production.BtnWriteBasicsClick();
    data.insert(QStringLiteral("serial"), m_parts.record.SerialNumber);
    data.insert(QStringLiteral("firmware"), m_parts.record.FirmwareString);
    return Ending(flows.console.Lines(), QStringLiteral("Finalize"),
                  m_parts.com.Connected() ? TCtlExitCode::BoardError : TCtlExitCode::NoAnswer,
                  reason);
}

#include "TProduction.h"

#include "OperationHost.h"
#include "ProductionBoard.h"
#include "ProductionWindow.h"
#include "Prompter.h"
#include "SoundPlayer.h"
#include "TBoardCommand.h"
#include "TOperationGuard.h"
#include "TPageModel.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {
// Every kind after SyncErr is severe.
bool Severe(TErrorKind kind)
{
    return kind > TErrorKind::SyncErr;
}

// The organ settings Finalize makes permanent: the active scan core, the
// panel inputs and the analog input configuration.
constexpr int kFinalizeParams[] = {TBoardCommand::kScanCoreParam, TBoardCommand::kOrganParamA,
                                   TBoardCommand::kOrganParamB};
} // namespace

TProduction::TProduction(TZr5Com& com, TZR5Record& record, TPageModel& pages, OperationHost& host,
                         Prompter& prompter, SoundPlayer& sound, ProductionWindow& window,
                         ProgrammingTool& tool, ProductionBoard& board,
                         const QString& toolProgramPath, TOperationGuard& guard)
    : m_com(com), m_record(record), m_pages(pages), m_host(host), m_prompter(prompter),
      m_sound(sound), m_window(window), m_board(board), m_files(com, record, host, tool),
      m_programmer(com, host, window, tool, toolProgramPath), m_guard(guard)
{
}

void TProduction::SetLog(TProductionLog* log, const QString& station)
{
    m_log = log;
    m_station = station;
}

void TProduction::StartRunFolder()
{
    const QString folder = m_log ? m_log->NewRunFolder(m_station) : QString();
    if (m_log && folder.isEmpty())
        m_host.ConsoleLine(
            QStringLiteral("##### Warning: No folder for this run in %1 - the tool's log goes "
                           "beside the tool")
                .arg(m_log->Folder()));
    m_programmer.SetRunFolder(folder);
}

void TProduction::EndRunFolder()
{
    // A run that stopped before the tool leaves no empty folder behind.
    const QString folder = m_programmer.RunFolder();
    if (!folder.isEmpty())
        QDir().rmdir(folder);
    m_programmer.SetRunFolder(QString());
}

void TProduction::TallyErrors()
{
    const int count = m_com.ErrorCount();
    if (count > m_countSeen)
        m_lastRun.errors[ErrorName(m_com.ErrorKind())] += count - m_countSeen;
    m_countSeen = count;
}

bool TProduction::CheckProductionFiles()
{
    return m_files.CheckProductionFiles(QDir::current());
}

bool TProduction::IspProgram(const QString& flashFile, const QString& port)
{
    return m_programmer.IspProgram(flashFile, port);
}

void TProduction::ShowProductionResult(const QString& text)
{
    m_sound.Play(QStringLiteral("ding.wav"));
    const int count = m_com.ErrorCount();
    if (count <= 0) {
        m_prompter.MessageBox(Prompter::Icon::Information,
                              QStringLiteral("Operation succesfull.\r") + text +
                                  QStringLiteral("\rZR5 board ready for test."),
                              Prompter::Buttons::Ok);
        return;
    }
    const TErrorKind kind = m_com.ErrorKind();
    const QString head = QString::number(count);
    if (!Severe(kind)) {
        m_prompter.MessageBox(Prompter::Icon::Warning,
                              head + QStringLiteral(" minor Error(s) of type ") + ErrorName(kind) +
                                  QStringLiteral(" occured.") + QStringLiteral("\r") + text +
                                  QStringLiteral("\r") +
                                  QStringLiteral("Repeat procedure if ZR5 board fails test."),
                              Prompter::Buttons::Ok);
    } else {
        m_prompter.MessageBox(Prompter::Icon::Error,
                              head + QStringLiteral(" severe Error(s) of type ") + ErrorName(kind) +
                                  QStringLiteral(" occured.") + QStringLiteral("\r") + text +
                                  QStringLiteral("\r") + QStringLiteral("Repeat update procedure."),
                              Prompter::Buttons::Ok);
    }
}

bool TProduction::ProdProgClick(const QString& firmwareFile, const QString& port)
{
    const TOperationGuard::Scope scope(m_guard, QStringLiteral("Production Prgrm"));
    if (!scope)
        return false;
    QElapsedTimer duration;
    duration.start();
    m_lastRun = TProductionLog::Entry();
    m_lastRun.time = QDateTime::currentDateTime();
    m_lastRun.station = m_station;
    m_lastRun.programmerPort = port;
    m_countSeen = m_com.ErrorCount();
    m_boardSilent = false;
    m_boardAnswered = false;
    StartRunFolder();

    try {
        m_lastRun.passed = RunProduction(firmwareFile, port);
    } catch (...) {
        // A raised error ends the run, but a board was programmed or tried:
        // its line belongs in the log all the same.
        CloseRun(duration.elapsed());
        throw;
    }
    CloseRun(duration.elapsed());
    return m_lastRun.passed;
}

void TProduction::CloseRun(qint64 durationMs)
{
    TallyErrors();
    // Until this board answered, the record holds the one programmed before.
    if (m_boardAnswered) {
        m_lastRun.serialNumber = m_record.SerialNumber;
        m_lastRun.firmware = m_record.FirmwareString;
        m_lastRun.fpga = m_record.FPGAversion;
    }
    m_lastRun.durationMs = durationMs;
    const QString toolLog = m_programmer.LogPath();
    if (QFileInfo::exists(toolLog))
        m_lastRun.toolOutput = toolLog;
    EndRunFolder();
    m_logError.clear();
    if (m_log && !m_log->Append(m_lastRun)) {
        m_logError = m_log->Error();
        m_host.ConsoleLine(QStringLiteral("##### Error: ") + m_logError);
    }
}

bool TProduction::RunProduction(const QString& firmwareFile, const QString& port)
{
    m_host.SetCancelFlag(0);
    m_window.ClearConsole();
    m_host.ConsoleLine(QStringLiteral("Programming AVR controller by ISP..."));
    if (CheckProductionFiles())
        return false;
    TallyErrors();
    m_com.ResetErrors();
    m_countSeen = 0;

    m_prompter.MessageBox(Prompter::Icon::Information,
                          QStringLiteral("Connect ISP programming cable to PL1\rand FTDI cable to "
                                         "PL26.\rInsert jumper JP9 on mk4 boards (SWELL).\rInsert "
                                         "jumper JP5 (CONF_DIS) and click OK when done!"),
                          Prompter::Buttons::Ok);
    const bool programmed = IspProgram(firmwareFile, port);
    TallyErrors();
    if (!programmed)
        return false;
    m_host.FlashBusyLed();
    if (m_host.CancelRequested())
        return false;

    if (!m_com.Connected()) {
        if (m_record.Device < 0 || m_record.ComPort < 0)
            m_board.BtnRescanClick();
        else
            m_board.ReopenLink();
    }

    m_host.ConsoleLine(QStringLiteral("Waiting for AVR boot... "));
    m_prompter.MessageBox(
        Prompter::Icon::Information,
        QStringLiteral(
            "Insert jumpers JP7/JP8 after red LED on ZR5 went off.Click OK when done.\r"),
        Prompter::Buttons::Ok);

    if (m_board.ReopenAndCheck(true)) {
        // The check identified the board.
        m_boardAnswered = true;
        if (m_host.CancelRequested())
            return false;
        m_board.ShowBoardInfo();
        m_board.ProductionFpgaUpdate();
        TallyErrors();
    } else {
        // What the connection counted when it gave the link up belongs to
        // the run's tally under its own kind, before the kind changes.
        TallyErrors();
        // Not counted: the reverb step still runs once, then the run stops.
        // A Cancel pressed while the board was awaited is the operator's.
        m_boardSilent = !m_host.CancelRequested();
        m_com.SetErrorKind(TErrorKind::SyncErr);
        m_host.SetCancelFlag(1);
    }

    if (Severe(m_com.ErrorKind())) {
        ShowProductionResult(QStringLiteral("Repeat programming procedure."));
        ReportRunFailed();
        return false;
    }

    // The copy into the DSP needs JP7 and JP8; the operator may fix them and
    // retry, or go on without the reverb program.
    const int countBeforeReverb = m_com.ErrorCount();
    bool reverbLoaded = false;
    for (;;) {
        m_com.SetErrorKind(TErrorKind::noErr);
        m_board.ProductionDspTransfer();
        TallyErrors();
        if (!Severe(m_com.ErrorKind())) {
            reverbLoaded = true;
            break;
        }
        const Prompter::Answer answer = m_prompter.MessageBox(
            Prompter::Icon::Warning,
            QStringLiteral("Jumpers JP7 and JP8 not inserted. Click OK to retry or Cancel to "
                           "proceed."),
            Prompter::Buttons::OkCancel);
        if (answer != Prompter::Answer::Ok)
            break;
    }
    const int repairedReverbErrors = reverbLoaded ? m_com.ErrorCount() - countBeforeReverb : 0;
    if (m_host.CancelRequested()) {
        // The run raised the flag itself: the last word must be why it
        // stopped, not the warnings of the steps the flag cut short.
        if (m_boardSilent)
            m_host.ConsoleLine(QStringLiteral("##### Error: Controller not responding!"));
        return false;
    }

    m_window.ShowConnectedState();
    m_board.ReadBoardInfo();
    if (m_host.CancelRequested())
        return false;
    m_board.BtnSaveFactoryClick();
    TallyErrors();
    if (m_host.CancelRequested())
        return false;
    m_board.ReadBoardInfo();
    if (m_host.CancelRequested())
        return false;
    m_host.ConsoleLine(QString());

    if (m_board.BoardAlive()) {
        m_host.FlashBusyLed();
        m_window.ShowConnectedState();
        m_board.ShowBoardInfo();
        // Tries that failed before the operator fixed the jumpers and a retry
        // went through left a complete board behind.
        if (m_com.ErrorCount() - repairedReverbErrors <= 0) {
            m_prompter.MessageBox(
                Prompter::Icon::Information,
                QStringLiteral("Operation succesfull. \rRemove jumpers JP5, JP7 and "
                               "JP8.\rDisconnect ISP programming cable from PL1. "),
                Prompter::Buttons::Ok);
            m_host.ReportDone();
            return true;
        }
        // A step that failed on the way (the reverb program skipped by the
        // operator, say) leaves a board that answers but is not complete: the
        // counted errors are shown instead of the success box.
        ShowProductionResult(QStringLiteral(
            "Remove jumpers JP5, JP7 and JP8.\rDisconnect ISP programming cable from PL1. "));
    } else {
        // A board that does not answer is never reported as ready for test,
        // even when nothing was counted before.
        if (m_com.ErrorCount() <= 0)
            m_com.SetError(TErrorKind::SyncErr);
        ShowProductionResult(
            QStringLiteral("ZR5 does not respond. Cycle power and finalize again."));
    }
    ReportRunFailed();
    return false;
}

void TProduction::ReportRunFailed()
{
    m_host.ConsoleLine(QStringLiteral("##### Error: Production run not completed - %1 error(s), "
                                      "last of type %2")
                           .arg(m_com.ErrorCount())
                           .arg(ErrorName(m_com.ErrorKind())));
}

void TProduction::BtnWriteBasicsClick()
{
    const TOperationGuard::Scope scope(m_guard, QStringLiteral("Finalize"));
    if (!scope)
        return;
    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(QStringLiteral("Finalizing..."));
    if (!m_com.Connected())
        return;
    m_host.FlashBusyLed();
    for (const int number : kFinalizeParams) {
        const int value = m_pages.OrganValueOf(number, &m_host);
        m_host.ConsoleLine(QStringLiteral("Set ZR5 Param %1 to %2").arg(number).arg(value));
        m_com.SetParam(number, value, true);
    }
    const int errorsBefore = m_com.ErrorCount();
    m_board.BtnSaveFactoryClick();
    // Its own error line says the factory defaults were not saved.
    if (m_com.ErrorCount() > errorsBefore)
        return;
    // A board that no longer answers has not taken the settings for sure.
    if (!m_board.BoardAlive()) {
        m_host.ConsoleLine(QStringLiteral("##### Error: Controller not responding!"));
        return;
    }
    m_board.ReadBoardInfo();
    m_board.ShowBoardInfo();
    m_host.ReportDone();
}

void TProduction::BtnAVRonlyClick(const QString& firmwareFile, const QString& port)
{
    const TOperationGuard::Scope scope(m_guard, QStringLiteral("AVR only"));
    if (!scope)
        return;
    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(QStringLiteral("Setting AVR Fuse Bits..."));
    m_host.ConsoleLine(QStringLiteral("Programming AVR controller by ISP..."));
    // Whatever the programming did, the board is looked at.
    StartRunFolder();
    const bool programmed = IspProgram(firmwareFile, port);
    EndRunFolder();
    m_host.WaitMs(2000);
    if (m_host.CancelRequested())
        return;
    // A missing file has been reported and counted; left as the error kind,
    // it would make the board check take an answering board for a lost link.
    m_com.SetErrorKind(TErrorKind::noErr);
    if (m_board.ReopenAndCheck(true)) {
        m_board.ReadBoardInfo();
        if (m_host.CancelRequested())
            return;
        m_board.ShowBoardInfo();
        // The board answers with what it had; the programming's own error
        // lines stand, without "Done." after them.
        if (programmed)
            m_host.ReportDone();
    } else {
        m_host.ConsoleLine(QStringLiteral("##### Error: Controller not responding!"));
    }
}

void TProduction::BtnSetFuseBits(const QString& port)
{
    const TOperationGuard::Scope scope(m_guard, QStringLiteral("Repair Fuses"));
    if (!scope)
        return;
    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(QStringLiteral("Setting AVR Fuse Bits..."));
    const QString checkedPort = m_programmer.CheckedPort(port);
    if (checkedPort.isEmpty())
        return;
    TToolResult result;
    StartRunFolder();
    const bool logged = m_programmer.RunWithLog(
        TIspProgrammer::FuseRepairLine(checkedPort, m_programmer.LogFileForTool()), &result);
    EndRunFolder();
    if (!logged)
        return;
    if (m_host.CancelRequested())
        return;
    // The log is shown as it is; whether the fuses were written the tool's
    // ending tells.
    const QString failure = result.FailureLine();
    if (!failure.isEmpty()) {
        m_host.ConsoleLine(failure);
        return;
    }
    m_host.ReportDone();
}

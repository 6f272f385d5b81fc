#include "TMaintenance.h"

#include "Clock.h"
#include "OperationHost.h"
#include "TBoardCommand.h"
#include "TBoardPolls.h"
#include "TDecimal.h"
#include "TIdentification.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

#include <algorithm>

TMaintenance::TMaintenance(TZr5Com& com, TZR5Record& record, OperationHost& host,
                           TIdentification& identification, MaintenanceView& view)
    : m_com(com), m_record(record), m_host(host), m_identification(identification), m_view(view)
{
}

void TMaintenance::SystemReset()
{
    m_com.QueryParam(TBoardCommand::kSystemReset);
    m_view.ForgetBoardValues(kAllParameters);
    m_host.FlashBusyLed();
    m_host.WaitMs(1000);
    TBoardPolls(m_com, m_host).WaitForBoard();
}

void TMaintenance::BtnResetClick()
{
    m_host.SetCancelFlag(0);
    m_host.ClearConsole();
    m_view.ClearSwitches();
    SystemReset();
    m_identification.ReadBoardInfo();
    // A cable found gone has been reported; the reset is not known to be done.
    if (m_com.DeviceLost())
        return;
    m_host.ReportDone();
}

void TMaintenance::BtnSaveFactoryClick()
{
    FactoryCommand(TBoardCommand::SaveFactoryDefaults(),
                   QStringLiteral("##### Error: no board/user info found, EEPROM not initialized"),
                   true, QStringLiteral("Current configuration saved to Factory Defaults"), false);
}

void TMaintenance::BtnRestoreFactoryClick()
{
    FactoryCommand(TBoardCommand::RestoreFactoryDefaults(),
                   QStringLiteral("##### Error: EEPROM was not saved to DataFlash"), false,
                   QStringLiteral("Configuration restored from Factory Defaults"), true);
}

void TMaintenance::FactoryCommand(const QString& command, const QString& errorLine,
                                  bool replyVerbose, const QString& successLine,
                                  bool replacesValues)
{
    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(QStringLiteral("Processing Factory Defaults..."));
    if (!m_com.Connected()) {
        // Nothing was saved or restored: not a finished operation.
        m_host.ConsoleLine(QStringLiteral("##### Error: Not connected!"));
        return;
    }
    if (m_record.FirmwareVersion < kFactoryDefaultsVersion) {
        m_host.ConsoleLine(QStringLiteral("No DataFlash Factory Defaults in old firmware"));
    } else {
        m_host.FlashBusyLed();
        m_host.VerboseLine(m_com.SendCommand(command, TBoardCommand::kFactoryDefaultsWaitMs));
        // Whether or not it confirms, a restore may have replaced them all.
        if (replacesValues)
            m_view.ForgetBoardValues(kAllParameters);
        // The board confirms a finished save or restore with a second line.
        const QString confirmation = m_com.ReadReply(500);
        if (confirmation == TZr5Com::NoReply) {
            // Not done: the board keeps what it held. Counted, so that a
            // production run or a finalize does not end as a success.
            m_host.ConsoleLine(errorLine);
            m_com.SetError(TErrorKind::TimeOutErr);
            return;
        }
        if (replyVerbose)
            m_host.VerboseLine(confirmation);
        else
            m_host.ConsoleLine(confirmation);
        m_host.ConsoleLine(successLine);
    }
    m_host.ReportDone();
}

void TMaintenance::ReloadCommand(bool clearCancel, const std::function<void()>& exchange)
{
    // Only some of the buttons start afresh; the others end at once with the
    // cancelled warning after an earlier cancel.
    if (clearCancel)
        m_host.SetCancelFlag(0);
    if (!m_com.Connected()) {
        m_host.ConsoleLine(QStringLiteral("##### Error: Not connected!"));
        return;
    }
    exchange();
    TBoardPolls(m_com, m_host).WaitForBoard();
    m_host.ReportDone();
}

void TMaintenance::VerboseReply(int timeoutMs)
{
    m_host.VerboseLine(m_com.ReadReply(timeoutMs));
}

void TMaintenance::BitBtn4Click()
{
    ReloadCommand(true, [this] {
        m_host.VerboseLine(m_com.QueryParam(TBoardCommand::kReloadGenerator));
        VerboseReply(3000);
    });
}

void TMaintenance::BitBtn1Click()
{
    // The core reload is the engine reload followed by the version query.
    ReloadCommand(true, [this] {
        m_host.VerboseLine(m_com.QueryParam(TBoardCommand::kReloadFpga));
        VerboseReply(3000);
        m_host.VerboseLine(m_com.QueryParam(TBoardCommand::kFpgaVersion));
    });
}

void TMaintenance::BitBtn2Click()
{
    ReloadCommand(false, [this] {
        m_host.VerboseLine(m_com.QueryParam(TBoardCommand::kReloadFpga));
        VerboseReply(3000);
        VerboseReply(2000);
    });
}

void TMaintenance::BitBtn3Click()
{
    ReloadCommand(false, [this] {
        m_host.VerboseLine(m_com.QueryParam(TBoardCommand::kSystemReset));
        m_view.ForgetBoardValues(kAllParameters);
        m_host.WaitMs(3000);
        for (const int wait : {3000, 3000, 2000, 2000, 2000})
            VerboseReply(wait);
    });
}

int TMaintenance::TestParamNumber(const QString& paramText)
{
    // Read as the scroll bar reads it, so that both mean the same number.
    return TDecimal::orZero(paramText);
}

void TMaintenance::ScrollBarTestParamChange(const QString& paramText, int position)
{
    if (!m_com.Connected())
        return;
    // An empty field, a word or a number too large to hold would otherwise
    // go out as a write to parameter 0.
    const std::optional<qint32> parsed = TDecimal::parse(paramText);
    if (!parsed || *parsed < 0) {
        // A drag of the scroll bar says it once, not at every step; a later
        // move, or another text, says it again.
        const qint64 now = Clock::current().nowMs();
        const bool sameDrag =
            m_refusedTestParam == paramText && now - m_refusedAtMs <= kRefusalQuietMs;
        m_refusedTestParam = paramText;
        m_refusedAtMs = now;
        if (!sameDrag) {
            m_host.ConsoleLine(
                paramText.trimmed().isEmpty()
                    ? QStringLiteral("##### Error: Param# is empty: nothing sent")
                    : QStringLiteral("##### Error: Param# \"%1\" is no parameter number: "
                                     "nothing sent")
                          .arg(paramText.trimmed()));
        }
        return;
    }
    m_refusedTestParam.reset();
    const int number = *parsed;
    m_com.SetParam(number, position, false);
    // Written behind the pages, and volatile: what the board holds is
    // learnt again by the next read.
    m_view.ForgetBoardValues(number);
}

QString TMaintenance::SpinButton1UpClick(const QString& paramText)
{
    return QString::number(std::min(TestParamNumber(paramText) + 1, kTestParamMax));
}

QString TMaintenance::SpinButton1DownClick(const QString& paramText)
{
    return QString::number(std::max(TestParamNumber(paramText) - 1, 0));
}

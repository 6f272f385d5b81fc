#include "TIdentification.h"

#include "OperationHost.h"
#include "Prompter.h"
#include "TBoardCommand.h"
#include "TBoardPolls.h"
#include "TBoardState.h"
#include "TReplySlices.h"
#include "TScanCoreNames.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

TIdentification::TIdentification(TZr5Com& com, TZR5Record& record, OperationHost& host,
                                 Prompter& prompter, TBoardState& state)
    : m_com(com), m_record(record), m_host(host), m_prompter(prompter), m_state(state)
{
}

QString TIdentification::FirmwareVersionText(const TZR5Record& record)
{
    // Shortest general form with "." whatever the system's separator: 3.74.
    return QString::number(record.FirmwareVersion, 'g', 15);
}

QString TIdentification::SerialNumberText(const TZR5Record& record)
{
    return QString::number(record.SerialNumber);
}

QString TIdentification::ScanCoreText(const TZR5Record& record)
{
    return TScanCoreNames::All().value(record.DetectedScanCore);
}

void TIdentification::SetOrganValueOf(int number, int value)
{
    if (m_organValues)
        m_organValues(number, value);
}

bool TIdentification::BlankFpgaVersion(const QString& fpgaVersion)
{
    return fpgaVersion == QLatin1String("00000000") || fpgaVersion == QLatin1String("FFFFFFFF");
}

bool TIdentification::FpgaConfigMissing() const
{
    return BlankFpgaVersion(m_record.FPGAversion) || m_record.SerialNumber < 1;
}

bool TIdentification::Stopped()
{
    if (m_host.CancelRequested())
        return true;
    // A board that is silent still answers nothing like any other, but from
    // a cable that is gone every missing reply would be taken for a value:
    // the readouts would show -999 and the advice to update the FPGA.
    if (!m_com.DeviceLost())
        return false;
    // Closed already: the loss was reported where it was found.
    if (!m_com.Connected())
        return true;
    m_host.ConsoleLine(QStringLiteral("##### Error: Connection to ZR5 lost - board info not read"));
    if (m_linkLost)
        m_linkLost();
    else
        m_com.SetError(TErrorKind::ComErr);
    return true;
}

bool TIdentification::LostWithoutReply(const QString& reply)
{
    return reply == TZr5Com::NoReply && m_com.DeviceLost() && Stopped();
}

void TIdentification::ReadBoardInfo()
{
    TBoardPolls polls(m_com, m_host);
    polls.WaitForBoard();
    if (Stopped())
        return;
    m_host.ConsoleLine(QStringLiteral("Read info from ZR5..."));

    QString reply = m_com.QueryParam(TBoardCommand::kFirmwareVersion);
    if (LostWithoutReply(reply))
        return;
    m_record.FirmwareVersion = TZr5Com::ParseFloatReply(reply);
    m_host.VerboseLine(reply);
    m_record.FirmwareString = TReplySlices::FirmwareText(reply);
    m_host.ConsoleLine(QStringLiteral("Found Firmware \"%1\" on ZR5").arg(m_record.FirmwareString));
    if (Stopped())
        return;

    reply = m_com.QueryParam(TBoardCommand::kFpgaVersion);
    if (Stopped())
        return;
    m_host.VerboseLine(reply);
    m_record.FPGAversion = TReplySlices::FpgaVersion(reply);
    m_state.NotifyIdentified();

    // The reload answers with status lines; the second one says whether the
    // engine found a configuration. The serial number tested here is still
    // the one of the previous identification.
    m_host.VerboseLine(m_com.QueryParam(TBoardCommand::kReloadFpga));
    reply = m_com.ReadReply(1000);
    // Silence from a cable that is gone says nothing of the configuration.
    if (LostWithoutReply(reply))
        return;
    m_host.VerboseLine(reply);
    if (TZr5Com::ParseIntReply(reply) < 0 && FpgaConfigMissing())
        m_host.ConsoleLine(QStringLiteral("##### Error: FPGA config corrupted or empty"));
    for (const int wait : {1000, 100}) {
        reply = m_com.ReadReply(wait);
        if (reply != TZr5Com::NoReply)
            m_host.VerboseLine(reply);
    }
    polls.BoardAlive(); // gives the board time to come back after the reload

    reply = m_com.QueryParam(TBoardCommand::kScanCoreQuery);
    if (LostWithoutReply(reply))
        return;
    m_host.VerboseLine(reply);
    const int scanCore = TZr5Com::ParseIntReply(reply);
    if (scanCore >= 0) {
        SetOrganValueOf(TBoardCommand::kScanCoreParam, scanCore);
        m_record.DetectedScanCore = scanCore;
    }
    m_record.ScanVersion = TReplySlices::ScanVersion(reply);
    m_state.NotifyIdentified();
    m_host.VerboseLine(QString());

    if (Stopped())
        return;
    reply = m_com.QueryParam(TBoardCommand::kSerialNumber);
    if (Stopped())
        return;
    m_host.VerboseLine(reply);
    m_record.SerialNumber = TZr5Com::ParseIntReply(reply);
    m_state.NotifyIdentified();

    reply = m_com.QueryParam(TBoardCommand::kOwner);
    if (Stopped())
        return;
    m_host.VerboseLine(reply);
    m_record.Owner = TReplySlices::OwnerText(reply);
    m_state.NotifyIdentified();
    if (m_record.FirmwareVersion < 3.56)
        m_host.ConsoleLine(QStringLiteral(
            "##### Warning: Firmware version below #3.6x, some functions may not work"));

    if (FpgaConfigMissing()) {
        m_host.ConsoleLine(
            QStringLiteral("##### Warning: Update FPGA first and insert CONF_DIS JP if requested"));
        m_state.SetFpgaUsable(false);
        return;
    }
    m_state.SetFpgaUsable(true);
    for (const int number : {TBoardCommand::kOrganParamA, TBoardCommand::kOrganParamB}) {
        reply = m_com.QueryParam(number);
        m_host.VerboseLine(reply);
        SetOrganValueOf(number, TZr5Com::ParseIntReply(reply));
    }
}

void TIdentification::ShowBoardInfo()
{
    m_host.ConsoleLine(QString());
    m_host.ConsoleLine(QStringLiteral("Customer Name: ") + m_record.Owner);
    m_host.ConsoleLine(QStringLiteral("Serial Number: ") + SerialNumberText(m_record));
    m_host.ConsoleLine(QStringLiteral("Firmware Version: ") + m_record.FirmwareString +
                       QStringLiteral(" #") + FirmwareVersionText(m_record));
    m_host.ConsoleLine(QStringLiteral("FPGA Version: #") + m_record.FPGAversion);
    m_host.ConsoleLine(QStringLiteral("Scan Version: ") + ScanCoreText(m_record) +
                       QStringLiteral(" #") + m_record.ScanVersion);
    m_host.ConsoleLine(QString());
}

void TIdentification::PromptInsertConfDis()
{
    if (m_record.FirmwareVersion < 3.56)
        m_prompter.MessageBox(Prompter::Icon::Warning,
                              QStringLiteral("FPGA configuration is corrupted. Please insert "
                                             "CONF_DIS jumper before continuing!"),
                              Prompter::Buttons::Ok);
}

void TIdentification::PromptRemoveConfDis()
{
    if (m_record.FirmwareVersion < 3.56)
        m_prompter.MessageBox(
            Prompter::Icon::Warning,
            QStringLiteral("Please remove CONF_DIS jumper and click OK when done!"),
            Prompter::Buttons::Ok);
}

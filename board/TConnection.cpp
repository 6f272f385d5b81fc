#include "TConnection.h"

#include "ConnectionView.h"
#include "OperationHost.h"
#include "Prompter.h"
#include "SoundPlayer.h"
#include "TBoardPolls.h"
#include "TBoardState.h"
#include "TLink.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

namespace {
const QString kDing = QStringLiteral("ding.wav");
const QString kNotSelected = TBoardState::NotSelectedText();
} // namespace

TConnection::TConnection(TZr5Com& com, TZR5Record& record, OperationHost& host, Prompter& prompter,
                         SoundPlayer& sound, TBoardState& state, ConnectionView& view)
    : m_com(com), m_record(record), m_host(host), m_prompter(prompter), m_sound(sound),
      m_state(state), m_view(view)
{
}

void TConnection::BtnRescanClick()
{
    TLink& link = m_com.link();
    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(QStringLiteral("Open FTDI device..."));
    m_host.FlashBusyLed();

    const bool wasConnected = link.Connected();
    if (wasConnected) {
        // The new list closes the cable: whatever happens next (no device,
        // the dialog cancelled, another device chosen), the window must not
        // go on looking connected. Closed before the probe, or the port it
        // frees would be taken for the port of the cable opened next.
        CloseDevice();
        m_state.SetDeviceText(kNotSelected);
        ShowDisconnectedState();
    }
    for (int n = 0; n < kProbedPorts; ++n)
        m_probes[size_t(n)] = link.ProbeComPort(n);
    link.BuildDeviceList();
    if (!link.Ftdi() || link.DeviceCount() == 0) {
        m_sound.Play(kDing);
        m_prompter.MessageBox(Prompter::Icon::Information,
                              QStringLiteral("No FTDI cable or ZR5 USB extension found!"),
                              Prompter::Buttons::Ok);
        return;
    }

    // A cable plugged in or pulled while the dialog asks is listed anew, and
    // the ports are probed again so that the pulled one is not taken for the
    // cable's port.
    m_view.SetDeviceRefresh([this, &link] {
        for (int n = 0; n < kProbedPorts; ++n)
            m_probes[size_t(n)] = link.ProbeComPort(n);
        link.BuildDeviceList();
        return DeviceRows();
    });
    const int chosen = m_view.ChooseDevice(DeviceRows());
    m_view.SetDeviceRefresh({});
    if (!link.Ftdi() || chosen < 0 ||
        chosen >= int(qMin<quint32>(link.DeviceCount(), TLink::kSlots)))
        return;

    m_record.Device = chosen;
    link.OpenDevice(m_record.Device);
    if (!link.Connected())
        return;

    m_host.ClearConsole();
    m_view.ShowDevice(m_record.Device);
    for (int n = 0; n < kProbedPorts; ++n) {
        if (link.ProbeComPort(n) != m_probes[size_t(n)]) {
            m_record.ComPort = n;
            break;
        }
    }

    // A port named on the command line has no COM number; its name stands in.
    const QString namedPort = link.PortWithoutNumber();
    m_host.ConsoleLine(QStringLiteral("Using FTDI Device #%1 on %2")
                           .arg(m_record.Device)
                           .arg(namedPort.isEmpty()
                                    ? QStringLiteral("COM port #%1").arg(m_record.ComPort)
                                    : namedPort));
    const QString latency = link.Ftdi()->latencyNote();
    if (!latency.isEmpty())
        m_host.ConsoleLine(latency);
    m_host.ConsoleLine(QString());
    m_state.SetDeviceText(QStringLiteral("%1 - %2 on %3")
                              .arg(link.DeviceSerial(m_record.Device),
                                   link.DeviceDescription(m_record.Device), PortText()));
    m_view.ShowPortName(namedPort);
    m_view.ShowComPort(m_record.ComPort);

    if (TBoardPolls(m_com, m_host).BoardAlive()) {
        m_view.ShowFirstTab();
        ShowConnectedState();
        m_view.ReadBoardInfo();
        // The cable went during the identification, which has said so.
        if (!link.Connected())
            return;
        m_view.ShowBoardInfo();
        m_host.FlashBusyLed();
        m_view.ReadDisplayedPage();
        return;
    }
    m_sound.Play(kDing);
    m_host.ConsoleLine(QStringLiteral("No response from ZR5 serial port driver!"));
    m_host.ConsoleLine(QStringLiteral("ZR5 Board might be new or empty. Otherwise, "));
    m_host.ConsoleLine(QStringLiteral("try unplugging USB cable from PC and reconnect."));
    // No "Done.": nothing was connected, and the lines above say why.
    BtnCloseClick();
}

QList<ConnectionView::DeviceRow> TConnection::DeviceRows() const
{
    const TLink& link = m_com.link();
    QList<ConnectionView::DeviceRow> rows;
    const int shown = int(qMin<quint32>(link.DeviceCount(), TLink::kSlots));
    for (int i = 0; i < shown; ++i)
        rows.append(
            {QStringLiteral("Device %1").arg(i), link.DeviceSerial(i), link.DeviceDescription(i)});
    return rows;
}

QString TConnection::PortText() const
{
    const QString namedPort = m_com.link().PortWithoutNumber();
    return namedPort.isEmpty() ? QStringLiteral("COM%1").arg(m_record.ComPort) : namedPort;
}

void TConnection::CloseDevice()
{
    TLink& link = m_com.link();
    // The wrapper raises on closing a device it does not hold open, so its
    // own state is asked too.
    if (link.Connected() && link.Ftdi() && link.Ftdi()->connected())
        link.Ftdi()->closeDevice();
    link.setConnected(false);
}

void TConnection::ShowConnectedState()
{
    m_state.ShowConnected(m_com.link().Connected());
}

void TConnection::ShowDisconnectedState()
{
    m_state.ShowDisconnected(m_com.link().Connected());
}

void TConnection::BtnCloseClick()
{
    m_host.SetCancelFlag(0);
    CloseLink();
    m_host.ConsoleLine(QStringLiteral("Closed FTDI device. Ready to unplug USB cable from PC."));
    m_host.ConsoleLine(QString());
}

void TConnection::CloseLink()
{
    CloseDevice();
    m_state.SetDeviceText(kNotSelected);
    ShowDisconnectedState();
}

QString TConnection::ReleaseForTool()
{
    const TLink& link = m_com.link();
    const QString cablePath = link.Ftdi() ? link.Ftdi()->devicePath() : QString();
    CloseDevice();
    ShowDisconnectedState();
    m_state.SetDeviceText(QStringLiteral("(in use by AVRdude)"));
    return cablePath;
}

bool TConnection::TakeBackFromTool()
{
    TLink& link = m_com.link();
    link.OpenDevice(m_record.Device);
    if (!link.Connected())
        return false;
    m_state.SetDeviceText(link.DeviceSerial(m_record.Device) + QStringLiteral(", ") +
                          link.DeviceDescription(m_record.Device) + QStringLiteral(" on ") +
                          PortText());
    m_host.FlashBusyLed();
    ShowConnectedState();
    return true;
}

void TConnection::Shutdown()
{
    CloseDevice();
    m_com.link().ReleaseFtdi();
}

void TConnection::LinkLost()
{
    CloseLink();
    m_sound.Play(kDing);
    m_host.ConsoleLine(
        QStringLiteral("##### Error: No response from FTDI cable or ZR5 USB extension!"));
    m_prompter.MessageBox(Prompter::Icon::Error,
                          QStringLiteral("No response from FTDI cable or ZR5 USB extension!\n"
                                         "Power off ZR5 and unplug USB cable from PC. Wait 5 "
                                         "seconds.\n"
                                         "Reconnect USB, power up ZR5 and click OK."),
                          Prompter::Buttons::Ok);
    m_record.ComPort = -1;
    m_com.SetError(TErrorKind::ComErr);
}

void TConnection::ReopenLink()
{
    TLink& link = m_com.link();
    if (link.Connected())
        return;
    m_com.ResetErrors();
    m_host.FlashBusyLed();
    link.BuildDeviceList();
    if (link.Ftdi())
        link.OpenDevice(m_record.Device);
    if (link.Connected()) {
        m_state.SetDeviceText(
            QStringLiteral("%1 on %2").arg(link.DeviceDescription(m_record.Device), PortText()));
        m_host.FlashBusyLed();
        return;
    }
    LinkLost();
}

bool TConnection::ReopenAndCheck(bool waitFirst)
{
    ReopenLink();
    bool result = false;
    if (m_com.link().Connected()) {
        TBoardPolls polls(m_com, m_host);
        if (waitFirst)
            polls.WaitForBoard();
        if (polls.BoardAlive()) {
            m_host.FlashBusyLed();
            m_view.ReadBoardInfo();
            result = true;
        }
        // Once only: an identification that found the cable gone has run the
        // procedure already.
        if (m_com.ErrorKind() != TErrorKind::noErr && m_com.link().Connected())
            LinkLost();
    }
    // A cable lost during the identification is no board that answers.
    return m_host.CancelRequested() ? false : result && m_com.link().Connected();
}

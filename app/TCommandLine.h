#pragma once

#include <QString>
#include <QStringList>

// The program's options:
//   --port PATH          list a serial port beside the USB cables (repeatable)
//   --simulate           start the board simulator and list its port
//   --simulate-arg ARG   pass ARG to the simulator (repeatable)
//   --driver-latency     leave the USB-serial driver's latency timer as it is
//   --connect            connect once the window is shown, without the dialog
//   --screenshots DIR    connect, save pictures of five tabs into DIR, exit
//   --quit-after-start   start, print the console to standard output, exit
//   --version            show the program's version
//   --help               show the options
class TCommandLine
{
public:
    static constexpr int kUsageExitCode = 2;

    // arguments[0] is the program itself.
    static TCommandLine Parse(const QStringList& arguments);

    bool Ok() const { return m_error.isEmpty(); }
    const QString& Error() const { return m_error; }
    bool HelpRequested() const { return m_help; }
    const QString& HelpText() const { return m_helpText; }
    bool VersionRequested() const { return m_version; }
    // "zr5remote 4.10": the program as it was called and the project version.
    const QString& VersionText() const { return m_versionText; }

    const QStringList& Ports() const { return m_ports; }
    bool Simulate() const { return m_simulate; }
    const QStringList& SimulatorArguments() const { return m_simulatorArguments; }
    bool ConnectAtStart() const { return m_connect; }
    // Keep the USB-serial driver's own latency timer instead of lowering it.
    bool DriverLatency() const { return m_driverLatency; }
    // Empty unless pictures of the window are to be taken.
    const QString& ScreenshotDir() const { return m_screenshotDir; }
    bool QuitAfterStart() const { return m_quitAfterStart; }

private:
    QString m_error;
    bool m_help = false;
    QString m_helpText;
    bool m_version = false;
    QString m_versionText;
    QStringList m_ports;
    bool m_simulate = false;
    QStringList m_simulatorArguments;
    bool m_connect = false;
    bool m_driverLatency = false;
    QString m_screenshotDir;
    bool m_quitAfterStart = false;
};

#pragma once

#include "D2xxBackend.h"

#include <QString>
#include <QStringList>

// USB-serial ttys of the kernel driver, found in sysfs, followed by the serial
// ports named on the command line. All are driven through termios.
class SerialPortBackend : public D2xxBackend
{
public:
    // sysfsRoot and devRoot are "/sys" and "/dev" on a running system; tests
    // point them at a made-up tree.
    explicit SerialPortBackend(QStringList extraPorts = {}, QString sysfsRoot = "/sys",
                               QString devRoot = "/dev");

    QList<d2xx::DeviceInfo> devices() override;
    std::unique_ptr<D2xxPort> open(const QByteArray& serialNumber, d2xx::Status* status) override;

    // With low (the default), opening a USB-serial cable lowers the driver's
    // latency timer; without, the driver's default stays.
    void setLowLatency(bool low) { m_lowLatency = low; }
    bool lowLatency() const { return m_lowLatency; }

    // Serial number under which the n-th extra port (from 0) is listed.
    static QByteArray extraPortSerial(int n);

private:
    QList<d2xx::DeviceInfo> usbDevices() const;

    QStringList m_extraPorts;
    QString m_sysfsRoot;
    QString m_devRoot;
    bool m_lowLatency = true;
};

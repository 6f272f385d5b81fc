#pragma once

#include <QString>
#include <QStringList>

// The latency timer of a USB-serial converter: how long the chip holds
// received bytes before it sends a part-filled packet to the host. The Linux
// drivers default to 16 ms, which every reply and every block answer would
// wait for; the port's low-latency flag (and, where the driver offers it and
// the file is writable, its sysfs latency_timer) bring it down to 1 ms. The
// setting lasts until the cable is unplugged, so tools started later on the
// same port profit too.
class UsbSerialLatency
{
public:
    struct Result
    {
        bool usbSerial = false;      // the node is a tty of a USB-serial driver
        QString tty;                 // its kernel name, e.g. "ttyUSB0"
        int timerMs = -1;            // the latency timer in force, -1 when unknown
        bool lowLatencyFlag = false; // ASYNC_LOW_LATENCY is set on the port
        bool lowered = false;        // lowering was asked for
    };

    // sysfsRoot is "/sys" on a running system; tests point it at a made-up tree.
    explicit UsbSerialLatency(QString sysfsRoot = QStringLiteral("/sys"));

    // For the open descriptor fd of the node at path: with lower, sets the
    // low-latency flag and 1 ms in latency_timer where that is writable; in
    // any case reports what is in force. Nodes that are no USB-serial tty
    // (a pseudo-terminal, a built-in port) are left alone.
    Result apply(int fd, const QString& path, bool lower) const;

    // One console line naming the latency in force; empty for nodes that are
    // no USB-serial tty, where nothing changes.
    static QString describe(const Result& result);

private:
    QString usbSerialName(const QString& path) const;
    QString timerFile(const QString& tty) const;

    QString m_sysfsRoot;
};

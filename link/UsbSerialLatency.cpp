#include "UsbSerialLatency.h"

#include <QFile>
#include <QFileInfo>

#include <sys/ioctl.h>

#ifdef __linux__
#include <linux/serial.h>
#endif

namespace {
constexpr int kLowMs = 1;
} // namespace

UsbSerialLatency::UsbSerialLatency(QString sysfsRoot) : m_sysfsRoot(std::move(sysfsRoot)) {}

QString UsbSerialLatency::usbSerialName(const QString& path) const
{
    // The node may be named by its stable link (/dev/serial/by-id/...), so
    // the name it resolves to counts as well as its own.
    const QFileInfo node(path);
    for (const QString& name : {node.fileName(), QFileInfo(node.canonicalFilePath()).fileName()}) {
        if (!name.isEmpty() &&
            QFileInfo::exists(m_sysfsRoot + QStringLiteral("/bus/usb-serial/devices/") + name))
            return name;
    }
    return {};
}

QString UsbSerialLatency::timerFile(const QString& tty) const
{
    return m_sysfsRoot + QStringLiteral("/bus/usb-serial/devices/") + tty +
           QStringLiteral("/latency_timer");
}

UsbSerialLatency::Result UsbSerialLatency::apply(int fd, const QString& path, bool lower) const
{
    Result result;
    result.tty = usbSerialName(path);
    result.usbSerial = !result.tty.isEmpty();
    if (!result.usbSerial)
        return result;
    result.lowered = lower;
#ifdef __linux__
    serial_struct serial{};
    // A driver without the call answers ENOTTY; the timer file may still work.
    if (::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        if (lower && !(serial.flags & ASYNC_LOW_LATENCY)) {
            serial.flags |= ASYNC_LOW_LATENCY;
            ::ioctl(fd, TIOCSSERIAL, &serial);
            ::ioctl(fd, TIOCGSERIAL, &serial);
        }
        result.lowLatencyFlag = serial.flags & ASYNC_LOW_LATENCY;
    }
#else
    Q_UNUSED(fd);
#endif
    QFile timer(timerFile(result.tty));
    if (lower && timer.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) {
        timer.write(QByteArray::number(kLowMs) + '\n');
        timer.close();
    }
    if (timer.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int ms = timer.readAll().trimmed().toInt(&ok);
        if (ok)
            result.timerMs = ms;
    }
    return result;
}

QString UsbSerialLatency::describe(const Result& result)
{
    if (!result.usbSerial)
        return {};
    const QString head = QStringLiteral("Latency timer of %1: ").arg(result.tty);
    if (result.timerMs < 0) {
        // The driver keeps no timer file; only the flag tells.
        return head + (result.lowLatencyFlag ? QStringLiteral("low latency")
                                             : QStringLiteral("driver default"));
    }
    QString text = head + QStringLiteral("%1 ms").arg(result.timerMs);
    if (!result.lowered)
        text += QStringLiteral(" (driver default kept)");
    else if (result.timerMs > kLowMs)
        text += QStringLiteral(" (could not be lowered; see docs/ports.md)");
    return text;
}

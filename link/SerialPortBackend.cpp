#include "SerialPortBackend.h"

#include "TermiosPort.h"
#include "UsbSerialLatency.h"
#include "UsbSerialPorts.h"

#include <QMap>

using namespace d2xx;

SerialPortBackend::SerialPortBackend(QStringList extraPorts, QString sysfsRoot, QString devRoot)
    : m_extraPorts(std::move(extraPorts)), m_sysfsRoot(std::move(sysfsRoot)),
      m_devRoot(std::move(devRoot))
{
}

QByteArray SerialPortBackend::extraPortSerial(int n)
{
    return "PORT" + QByteArray::number(n + 1);
}

QList<DeviceInfo> SerialPortBackend::usbDevices() const
{
    QList<DeviceInfo> list;
    // FTDI converters first: the board's own cable is one of them.
    for (const UsbSerialPorts::Port& port :
         UsbSerialPorts(m_sysfsRoot, m_devRoot).list(QStringLiteral("ttyUSB"), true)) {
        DeviceInfo info;
        info.path = port.path;
        info.id = (quint32(port.vendorId) << 16) | port.productId;
        if (port.vendorId == 0x0403 && port.productId == 0x6001)
            info.deviceType = DeviceType232R;
        // Open by serial number needs one; a cable without one is named by its tty.
        info.serialNumber = port.deviceSerial().toLatin1();
        info.description =
            port.product.isEmpty() ? "USB serial " + port.tty.toLatin1() : port.product.toLatin1();
        info.description.truncate(63);
        list.append(info);
    }
    // A device is opened by its serial number, so two cables listed under
    // one number (clone cables often share theirs; only 15 characters fit)
    // would both open the first. Each of them gets a letter, in list order,
    // as the driver names the ports of a chip with several.
    QMap<QByteArray, int> uses;
    for (const DeviceInfo& info : list)
        ++uses[info.serialNumber];
    QMap<QByteArray, char> next;
    for (DeviceInfo& info : list) {
        if (uses.value(info.serialNumber) < 2)
            continue;
        const QByteArray shared = info.serialNumber;
        const char letter = next.value(shared, 'A');
        next[shared] = char(letter + 1);
        info.serialNumber = shared.left(14) + letter;
    }
    return list;
}

QList<DeviceInfo> SerialPortBackend::devices()
{
    QList<DeviceInfo> list = usbDevices();
    for (int i = 0; i < m_extraPorts.size(); ++i) {
        DeviceInfo info;
        info.serialNumber = extraPortSerial(i);
        info.description = m_extraPorts.at(i).toLocal8Bit().left(63);
        info.path = m_extraPorts.at(i);
        list.append(info);
    }
    return list;
}

std::unique_ptr<D2xxPort> SerialPortBackend::open(const QByteArray& serialNumber, Status* status)
{
    for (const DeviceInfo& info : devices()) {
        if (info.serialNumber != serialNumber)
            continue;
        std::unique_ptr<TermiosPort> port = TermiosPort::open(info.path, status);
        if (port) {
            const UsbSerialLatency latency(m_sysfsRoot);
            port->setLatencyNote(UsbSerialLatency::describe(
                latency.apply(port->descriptor(), info.path, m_lowLatency)));
        }
        return port;
    }
    *status = DeviceNotFound;
    return nullptr;
}

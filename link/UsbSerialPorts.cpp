#include "UsbSerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
constexpr quint16 kFtdiVendor = 0x0403;

QString readAttribute(const QString& dir, const char* name)
{
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll().trimmed());
}

// The USB device folder is the first ancestor of the tty's device folder that
// carries a vendor id.
QString usbDeviceFolder(const QString& ttyDevice)
{
    QString dir = QFileInfo(ttyDevice).canonicalFilePath();
    for (int depth = 0; depth < 8 && !dir.isEmpty() && dir != QLatin1String("/"); ++depth) {
        if (QFileInfo::exists(dir + QLatin1String("/idVendor")))
            return dir;
        dir = QFileInfo(dir).path();
    }
    return {};
}

int ttyNumber(const QString& name)
{
    qsizetype digits = name.size();
    while (digits > 0 && name.at(digits - 1).isDigit())
        --digits;
    return name.mid(digits).toInt();
}
} // namespace

QString UsbSerialPorts::Port::deviceSerial() const
{
    return (serial.isEmpty() ? tty : serial).left(15);
}

QString UsbSerialPorts::Port::usbId() const
{
    if (vendorId == 0 && productId == 0)
        return {};
    return QStringLiteral("%1:%2")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'));
}

QString UsbSerialPorts::Port::name() const
{
    if (!product.isEmpty())
        return product;
    return manufacturer.isEmpty() ? tty : manufacturer;
}

UsbSerialPorts::UsbSerialPorts(QString sysfsRoot, QString devRoot)
    : m_sysfsRoot(std::move(sysfsRoot)), m_devRoot(std::move(devRoot))
{
}

QList<UsbSerialPorts::Port> UsbSerialPorts::list(const QString& prefix, bool ftdiFirst) const
{
    QDir ttyClass(m_sysfsRoot + QLatin1String("/class/tty"));
    const QStringList names = ttyClass.entryList({prefix + QLatin1Char('*')},
                                                 QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    // The stable names are links to the nodes; map each node to its link.
    QDir byIdDir(m_devRoot + QLatin1String("/serial/by-id"));
    QMap<QString, QString> byId;
    for (const QFileInfo& link :
         byIdDir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        byId.insert(QFileInfo(link.symLinkTarget()).fileName(), link.absoluteFilePath());

    QList<Port> ports;
    for (const QString& name : names) {
        Port port;
        port.tty = name;
        port.path = m_devRoot + QLatin1Char('/') + name;
        port.byId = byId.value(name);
        const QString usb = usbDeviceFolder(ttyClass.filePath(name) + QLatin1String("/device"));
        if (!usb.isEmpty()) {
            port.vendorId = quint16(readAttribute(usb, "idVendor").toUInt(nullptr, 16));
            port.productId = quint16(readAttribute(usb, "idProduct").toUInt(nullptr, 16));
            port.serial = readAttribute(usb, "serial");
            port.manufacturer = readAttribute(usb, "manufacturer");
            port.product = readAttribute(usb, "product");
        }
        ports.append(port);
    }
    // ttyUSB2 before ttyUSB10: the kernel's numbering, not text order.
    std::stable_sort(ports.begin(), ports.end(), [ftdiFirst](const Port& a, const Port& b) {
        if (ftdiFirst && (a.vendorId == kFtdiVendor) != (b.vendorId == kFtdiVendor))
            return a.vendorId == kFtdiVendor;
        return ttyNumber(a.tty) < ttyNumber(b.tty);
    });
    return ports;
}

QList<UsbSerialPorts::Choice> UsbSerialPorts::programmerChoices() const
{
    QList<Choice> choices;
    for (const Port& port : list(QStringLiteral("ttyACM"))) {
        const QString number = QString::number(ttyNumber(port.tty));
        QString text = number + QStringLiteral(": ") + port.name() + QStringLiteral(" on ") +
                       (port.byId.isEmpty() ? port.path : port.byId);
        if (!port.usbId().isEmpty())
            text += QStringLiteral(" (") + port.usbId() + QLatin1Char(')');
        choices.append({number, text});
    }
    return choices;
}

QString UsbSerialPorts::signature() const
{
    QStringList parts =
        QDir(m_sysfsRoot + QLatin1String("/class/tty"))
            .entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                       QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    parts += QDir(m_devRoot + QLatin1String("/serial/by-id"))
                 .entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    return parts.join(QLatin1Char('\n'));
}

#pragma once

#include <QList>
#include <QString>

// The serial ttys of USB devices as sysfs and /dev show them: USB-serial
// converters (ttyUSB*) for the board's cable, ACM devices (ttyACM*) for the
// ISP programmer. Nothing is opened; listing is cheap enough to repeat while
// a dialog waits for a cable to be plugged in.
class UsbSerialPorts
{
public:
    struct Port
    {
        QString tty;          // kernel name, e.g. "ttyUSB0"
        QString path;         // device node, e.g. "/dev/ttyUSB0"
        QString byId;         // its stable /dev/serial/by-id link, "" when none
        quint16 vendorId = 0; // 0 when the tty has no USB device above it
        quint16 productId = 0;
        QString serial;
        QString manufacturer;
        QString product;

        // The serial number under which the device layer lists it: the USB
        // serial number, or the tty's name for a device without one; 15
        // characters at most, as the driver's list holds them.
        QString deviceSerial() const;
        // "0403:6001"; empty without a USB device.
        QString usbId() const;
        // What a user recognises the device by: product, else manufacturer,
        // else the tty's name.
        QString name() const;
    };

    // sysfsRoot and devRoot are "/sys" and "/dev" on a running system;
    // tests point them at a made-up tree.
    explicit UsbSerialPorts(QString sysfsRoot = QStringLiteral("/sys"),
                            QString devRoot = QStringLiteral("/dev"));

    // The ttys whose names begin with prefix ("ttyUSB", "ttyACM"), in the
    // kernel's numbering; with ftdiFirst, FTDI converters (vendor 0403) come
    // before the others.
    QList<Port> list(const QString& prefix, bool ftdiFirst = false) const;

    // An ISP programmer as the Factory tab offers it: the port number typed
    // into its port box (n of /dev/ttyACMn, which the tool is given for
    // "COM" + n) and a line that names the programmer.
    struct Choice
    {
        QString number;
        QString text;
    };
    QList<Choice> programmerChoices() const;

    // Changes whenever a USB tty or a stable name comes or goes.
    QString signature() const;

private:
    QString m_sysfsRoot;
    QString m_devRoot;
};

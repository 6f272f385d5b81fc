#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// A USB tty in a made-up sysfs tree under sys, as the kernel shows one: the
// USB device folder usbPath with its attributes (a null value leaves the
// attribute out), the tty below its interface, and the tty's class link.
// False when the tree could not be made.
inline bool MakeUsbTty(const QString& sys, const QString& name, const QString& usbPath,
                       const QByteArray& vid, const QByteArray& pid, const QByteArray& serial,
                       const QByteArray& product)
{
    const QString usb = sys + "/devices/pci0000:00/usb1/" + usbPath;
    const QString port = usb + "/" + usbPath + ":1.0/" + name;
    if (!QDir().mkpath(port))
        return false;
    const auto put = [&](const char* file, const QByteArray& value) {
        if (value.isNull())
            return true;
        QFile f(usb + "/" + file);
        return f.open(QIODevice::WriteOnly) && f.write(value + "\n") == value.size() + 1;
    };
    return put("idVendor", vid) && put("idProduct", pid) && put("serial", serial) &&
           put("product", product) && QDir().mkpath(sys + "/class/tty/" + name) &&
           QFile::link(port, sys + "/class/tty/" + name + "/device");
}

#pragma once

#include <QString>

// The ISP programmer's port as the programming tool is told it. The command
// lines name it the Windows way, "COM" followed by the text typed into the
// Factory tab; elsewhere the programmer is a USB ACM device, so "COM<n>"
// becomes the n-th of them (/dev/ttyACM<n>), and "COM" followed by a device
// path names that device.
class TDiamexPort
{
public:
    static QString DeviceName(const QString& port,
                              const QString& deviceRoot = QStringLiteral("/dev"));

    // The typed text as the command lines take it, or empty when it names no
    // port: a port number (blanks around it dropped) or the path of an
    // existing character device. Anything else would reach the tool as
    // arguments of its own ("0 -U flash:w:other.hex:i").
    static QString CheckedPort(const QString& text);
};

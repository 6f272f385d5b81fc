#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

// "what: the system's text for errno", for the simulator's messages on
// standard error.
inline QString simSystemError(const QString& what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

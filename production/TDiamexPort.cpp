#include "TDiamexPort.h"

#include <QRegularExpression>

#include <filesystem>
#include <system_error>

QString TDiamexPort::DeviceName(const QString& port, const QString& deviceRoot)
{
    static const QRegularExpression comName(QStringLiteral("^COM([0-9]{1,6})$"));
    static const QRegularExpression comPath(QStringLiteral("^COM(/\\S+)$"));
    const QRegularExpressionMatch path = comPath.match(port);
    if (path.hasMatch())
        return path.captured(1);
    const QRegularExpressionMatch match = comName.match(port);
    if (!match.hasMatch())
        return port;
    QString root = deviceRoot;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + QStringLiteral("ttyACM") + QString::number(match.captured(1).toInt());
}

QString TDiamexPort::CheckedPort(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,6}$"));
    // No blanks or quotes: the path goes into a command line unquoted.
    static const QRegularExpression devicePath(QStringLiteral("^/[A-Za-z0-9._/+-]+$"));
    const QString port = text.trimmed();
    if (number.match(port).hasMatch())
        return port;
    if (devicePath.match(port).hasMatch()) {
        std::error_code error;
        if (std::filesystem::is_character_file(port.toStdString(), error))
            return port;
    }
    return {};
}

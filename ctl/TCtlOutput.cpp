#include "TCtlOutput.h"

#include <QIODevice>
#include <QJsonDocument>

TCtlOutput::TCtlOutput(QIODevice& out, QIODevice& err, bool json)
    : m_out(out), m_err(err), m_json(json)
{
}

void TCtlOutput::ConsoleLine(const QString& text)
{
    if (m_json) {
        Event(QStringLiteral("console"), {{QStringLiteral("text"), text}});
        return;
    }
    m_out.write(text.toUtf8() + '\n');
}

void TCtlOutput::Event(const QString& name, QJsonObject fields)
{
    if (!m_json)
        return;
    fields.insert(QStringLiteral("event"), name);
    WriteJson(fields);
}

void TCtlOutput::Result(const QString& command, int exitCode, const QString& reason,
                        QJsonObject data)
{
    if (m_json) {
        data.insert(QStringLiteral("command"), command);
        data.insert(QStringLiteral("ok"), exitCode == 0);
        data.insert(QStringLiteral("exitCode"), exitCode);
        if (!reason.isEmpty())
            data.insert(QStringLiteral("reason"), reason);
        Event(QStringLiteral("result"), data);
    }
    if (exitCode != 0) {
        // One line, whatever the reason carries.
        QString line = reason.isEmpty() ? QStringLiteral("failed") : reason;
        line.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_err.write(QStringLiteral("zr5ctl: %1\n").arg(line.trimmed()).toUtf8());
    }
}

void TCtlOutput::WriteJson(const QJsonObject& object)
{
    m_out.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

#include "TCtlOutput.h"

#include <QIODevice>
#include <QJsonDocument>

namespace {
constexpr int kBarWidth = 24;
// Back to the start of the line, and erase to its end.
constexpr char kEraseLine[] = "\r\x1b[K";
} // namespace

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
    // The line takes the bar's place; the next step draws it again below.
    ClearBar();
    m_out.write(text.toUtf8() + '\n');
}

void TCtlOutput::Progress(int position, int maximum, const QString& text)
{
    if (m_json) {
        Event(QStringLiteral("progress"), {{QStringLiteral("position"), position},
                                           {QStringLiteral("maximum"), maximum},
                                           {QStringLiteral("text"), text}});
        return;
    }
    if (!m_bar)
        return;
    if (position <= 0) {
        ClearBar();
        return;
    }
    m_barLine = BarLine(position, maximum, text, kBarWidth);
    m_err.write(QByteArray(kEraseLine) + m_barLine.toUtf8());
}

QString TCtlOutput::BarLine(int position, int maximum, const QString& text, int width)
{
    const int done = maximum > 0 ? int(qint64(qBound(0, position, maximum)) * width / maximum) : 0;
    return QLatin1Char('[') + QString(done, QLatin1Char('#')) +
           QString(width - done, QLatin1Char('-')) + QStringLiteral("] ") + text;
}

void TCtlOutput::ClearBar()
{
    if (m_barLine.isEmpty())
        return;
    m_err.write(kEraseLine);
    m_barLine.clear();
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
    ClearBar();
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

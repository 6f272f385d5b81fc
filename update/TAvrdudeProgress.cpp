#include "TAvrdudeProgress.h"

#include "OperationHost.h"

#include <QRegularExpression>

QList<TAvrdudeProgress::Step> TAvrdudeProgress::Feed(const QByteArray& chunk)
{
    m_steps.clear();
    for (const char c : chunk) {
        if (c == '\n') {
            LineEnded();
            continue;
        }
        if (c == '\r') {
            // The tty form: the bar is drawn again from the start.
            m_segment.clear();
            continue;
        }
        m_line += c;
        m_segment += c;
        if (c == '#' || c == '%' || c == '|')
            SegmentChanged();
    }
    return m_steps;
}

void TAvrdudeProgress::SegmentChanged()
{
    static const QRegularExpression bar(
        QStringLiteral("^\\s*(Writing|Reading|Erasing) \\| ?(#*) *(?:\\| (\\d+)%)?"));
    const QRegularExpressionMatch match = bar.match(QString::fromLatin1(m_segment));
    if (!match.hasMatch())
        return;
    const int percent =
        match.captured(3).isEmpty() ? int(match.capturedLength(2)) * 2 : match.captured(3).toInt();
    const bool started = !m_barOpen;
    // A bar redrawn on a terminal counts its hashes up again from none.
    if (!started && percent <= m_lastPercent)
        return;
    m_barOpen = true;
    m_lastPercent = percent;
    const QString word = match.captured(1);
    // A bar of the word the last line announced belongs to its memory.
    const bool named = !m_memory.isEmpty() && word == m_action;
    m_steps.append({named ? word + QLatin1Char(' ') + m_memory : word, qBound(0, percent, 100),
                    named ? m_sizes.value(m_memory) : 0, started});
}

void TAvrdudeProgress::LineEnded()
{
    static const QRegularExpression writing(
        QStringLiteral("writing (?:(\\d+) bytes )?(\\w+)(?: \\((\\d+) bytes\\))?"));
    static const QRegularExpression reading(
        QStringLiteral("(?:verifying (\\w+) memory|reading on-chip (\\w+) data)"));
    const QString line = QString::fromLatin1(m_line);
    m_line.clear();
    m_segment.clear();
    // A bar ends with its line; the next LF-ended line is no bar.
    if (m_barOpen) {
        m_barOpen = false;
        m_lastPercent = -1;
        return;
    }
    if (!line.startsWith(QLatin1String("avrdude")))
        return;
    if (const QRegularExpressionMatch match = writing.match(line); match.hasMatch()) {
        m_action = QStringLiteral("Writing");
        m_memory = match.captured(2);
        const QString size = match.captured(1).isEmpty() ? match.captured(3) : match.captured(1);
        if (!size.isEmpty())
            m_sizes[m_memory] = size.toInt();
    } else if (const QRegularExpressionMatch match = reading.match(line); match.hasMatch()) {
        m_action = QStringLiteral("Reading");
        m_memory = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    }
}

void TAvrdudeProgress::Show(const Step& step, OperationHost& host)
{
    if (step.started) {
        if (step.bytes > 0)
            host.SetProgressUnit(QStringLiteral("bytes"), 1);
        else
            host.SetProgressUnit(QStringLiteral("percent"), 0);
        host.SetProgressMax(step.bytes > 0 ? step.bytes : 100);
    }
    host.SetProgress(step.bytes > 0 ? int(qint64(step.bytes) * step.percent / 100) : step.percent);
}

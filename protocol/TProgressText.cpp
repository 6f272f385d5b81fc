#include "TProgressText.h"

#include "Clock.h"

namespace {
const QString kDash = QStringLiteral(" \u2013 ");
}

void TProgressText::Start(int total, const QString& unit, int bytesPerStep)
{
    m_total = total;
    m_unit = unit;
    m_bytesPerStep = bytesPerStep;
    m_startMs = Clock::current().nowMs();
}

QString TProgressText::Text(int done) const
{
    if (done <= 0 || m_total <= 0)
        return {};
    return Format(done, m_total, Clock::current().nowMs() - m_startMs, m_unit, m_bytesPerStep);
}

QString TProgressText::Format(int done, int total, qint64 elapsedMs, const QString& unit,
                              int bytesPerStep)
{
    if (total <= 0)
        return {};
    // An operation that overshoots its count is done, not past done.
    done = qBound(0, done, total);
    const int percent = int(qint64(done) * 100 / total);
    QString text = QStringLiteral("%1 %").arg(percent) + kDash +
                   QStringLiteral("%1 of %2 %3").arg(done).arg(total).arg(unit);
    // Without a step or a measurable time a rate would be a guess.
    if (done == 0 || elapsedMs <= 0)
        return text;
    const double perSecond = double(done) * 1000.0 / double(elapsedMs);
    text += kDash + (bytesPerStep > 0
                         ? Rate(perSecond * bytesPerStep)
                         : QStringLiteral("%1 %2/s").arg(QString::number(perSecond, 'f', 1), unit));
    if (done < total) {
        const qint64 leftMs = (qint64(total - done) * elapsedMs + done - 1) / done;
        text += kDash + Duration(leftMs) + QStringLiteral(" left");
    }
    return text;
}

QString TProgressText::Rate(double bytesPerSecond)
{
    if (bytesPerSecond < 1000.0)
        return QStringLiteral("%1 B/s").arg(qRound(bytesPerSecond));
    if (bytesPerSecond < 1000.0 * 1000.0)
        return QStringLiteral("%1 kB/s").arg(QString::number(bytesPerSecond / 1000.0, 'f', 1));
    return QStringLiteral("%1 MB/s").arg(QString::number(bytesPerSecond / 1e6, 'f', 1));
}

QString TProgressText::Duration(qint64 ms)
{
    const qint64 seconds = (qMax<qint64>(ms, 0) + 999) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minSec =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                           : QString::number(seconds / 60))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:").arg(hours) + minSec : minSec;
}

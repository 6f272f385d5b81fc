#include "TCtlHost.h"

#include "Clock.h"
#include "TCtlOutput.h"
#include "TCtlSignals.h"
#include "TRunLog.h"

TCtlHost::TCtlHost(TCtlOutput& output, bool verbose) : m_output(output), m_verbose(verbose) {}

void TCtlHost::WaitMs(int ms)
{
    if (ms <= 0)
        return;
    Clock& clock = Clock::current();
    const qint64 start = clock.nowMs();
    while (clock.nowMs() - start < ms && !TCtlSignals::Interrupted())
        clock.waitProcessingEvents(ms - (clock.nowMs() - start));
}

void TCtlHost::ConsoleLine(const QString& text)
{
    static const QString errorMark = QStringLiteral("##### Error: ");
    if (text.startsWith(errorMark))
        m_lastError = text.mid(errorMark.size()).trimmed();
    m_output.ConsoleLine(text);
    if (TRunLog* log = TRunLog::Current())
        log->Write(text);
}

void TCtlHost::VerboseLine(const QString& text)
{
    if (m_verbose)
        ConsoleLine(text.trimmed());
}

void TCtlHost::ReportDone()
{
    ++m_doneReports;
    ConsoleLine(QStringLiteral("Done."));
}

void TCtlHost::ReportCancelled()
{
    SetProgress(0);
    ConsoleLine(QStringLiteral("##### Warning: Process cancelled by user"));
}

void TCtlHost::ReportTimedOut()
{
    SetProgress(0);
    ConsoleLine(QStringLiteral("##### Warning: No response or process timed out"));
}

bool TCtlHost::CancelRequested() const
{
    return m_cancelFlag != 0 || TCtlSignals::Interrupted();
}

void TCtlHost::SetProgress(int position)
{
    if (position == m_progress)
        return;
    m_progress = position;
    m_output.Progress(position, m_progressMax, m_figures.Text(position));
}

void TCtlHost::SetProgressMax(int maximum)
{
    m_progressMax = maximum;
    m_figures.Start(maximum, m_unit, m_bytesPerStep);
    // A unit holds for one run; the flows that count rows do not name theirs.
    m_unit = QStringLiteral("rows");
    m_bytesPerStep = 0;
}

void TCtlHost::SetProgressUnit(const QString& unit, int bytesPerStep)
{
    m_unit = unit;
    m_bytesPerStep = bytesPerStep;
}

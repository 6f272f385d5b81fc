#pragma once

#include "Clock.h"
#include "OperationHost.h"
#include "Prompter.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <time.h>

#include <algorithm>
#include <cstdio>

// The middle of the figures of several runs; -1 without any.
inline double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Reports why a measurement could not be made; a bench's exit code for it.
inline int BenchFailure(const char* bench, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", bench, qPrintable(text));
    return 2;
}

inline double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Queries need no window; nothing here is ever asked of the host.
class QuietHost : public OperationHost
{
public:
    void WaitMs(int) override {}
    void FlashBusyLed() override {}
    void ConsoleLine(const QString&) override {}
    void VerboseLine(const QString&) override {}
    void ReportDone() override {}
    void ReportCancelled() override {}
    void ReportTimedOut() override {}
    bool CancelRequested() const override { return false; }
    void SetCancelFlag(int) override {}
    void SetProgress(int) override {}
    void SetProgressMax(int) override {}
};

// The window's part without a window: waits really wait, console lines are
// kept for the report. It notes when the block stream starts (the transfer
// sets the progress maximum to the last block right before the first packet)
// and ends (the first pause after it, once EOT is acknowledged).
class BenchHost : public OperationHost
{
public:
    void WaitMs(int ms) override
    {
        if (m_streaming && m_endNs < 0) {
            m_endNs = m_wall.nsecsElapsed();
            m_cpuEnd = processCpuSeconds();
        }
        Clock::current().sleepMs(ms);
    }
    void FlashBusyLed() override { ++flashes; }
    void ConsoleLine(const QString& text) override { lines << text; }
    void VerboseLine(const QString& text) override { lines << text; }
    void ReportDone() override {}
    void ReportCancelled() override { lines << QStringLiteral("cancelled"); }
    void ReportTimedOut() override { lines << QStringLiteral("timed out"); }
    bool CancelRequested() const override { return false; }
    void SetCancelFlag(int) override {}
    void SetProgress(int position) override { lastProgress = position; }
    void SetProgressMax(int maximum) override
    {
        // The first call is the file read's; the transfer's comes after DFX.
        if (++m_maxCalls == 2) {
            m_streaming = true;
            m_wall.start();
            m_cpuStart = processCpuSeconds();
            lastBlock = maximum;
        }
    }

    double streamSeconds() const { return m_endNs > 0 ? double(m_endNs) * 1e-9 : 0.0; }
    double streamCpuSeconds() const { return m_cpuEnd - m_cpuStart; }

    QStringList lines;
    int flashes = 0;
    int lastProgress = 0;
    int lastBlock = -1;

private:
    QElapsedTimer m_wall;
    bool m_streaming = false;
    int m_maxCalls = 0;
    qint64 m_endNs = -1;
    double m_cpuStart = 0;
    double m_cpuEnd = 0;
};

class CountingPrompter : public Prompter
{
public:
    Answer MessageBox(Icon, const QString& text, Buttons) override
    {
        boxes << text;
        return Answer::Ok;
    }
    QString OpenFileName(const FileRequest&) override { return {}; }
    QString SaveFileName(const FileRequest&) override { return {}; }
    QStringList boxes;
};

#pragma once

#include "Clock.h"

// Simulated time for the simulated board: every wait passes at once, so a
// production run against it takes no longer than its work. Installs itself
// as the program clock while it lives.
class TCtlSimulatedClock : public Clock
{
public:
    TCtlSimulatedClock();
    ~TCtlSimulatedClock() override;
    TCtlSimulatedClock(const TCtlSimulatedClock&) = delete;
    TCtlSimulatedClock& operator=(const TCtlSimulatedClock&) = delete;

    qint64 nowMs() const override { return m_now; }
    void sleepMs(qint64 ms) override;
    void waitProcessingEvents(qint64 ms) override;

private:
    qint64 m_now = 1000;
};

#include "TCtlSimulatedClock.h"

#include <QCoreApplication>

TCtlSimulatedClock::TCtlSimulatedClock()
{
    Clock::setCurrent(this);
}

TCtlSimulatedClock::~TCtlSimulatedClock()
{
    Clock::setCurrent(nullptr);
}

void TCtlSimulatedClock::sleepMs(qint64 ms)
{
    m_now += ms > 0 ? ms : 0;
}

void TCtlSimulatedClock::waitProcessingEvents(qint64 ms)
{
    QCoreApplication::processEvents();
    sleepMs(ms);
}

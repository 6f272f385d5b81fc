#pragma once

#include "FakeClock.h"

#include <functional>

// Simulated time that lets a test act between the board's exchanges, as a
// user at the keyboard would: every wait of the line layer passes here.
class HookClock : public FakeClock
{
public:
    void sleepMs(qint64 ms) override
    {
        FakeClock::sleepMs(ms);
        if (onSleep)
            onSleep();
    }
    std::function<void()> onSleep;
};

#pragma once

#include "RecordingHost.h"

// An operation host for tests against the simulator program on real time.
// The program's pauses are for a real board's firmware; the simulator answers
// at once, so they run at a tenth. The board's own timing (its boot window,
// a tool's handshake, the line's read deadlines) stays real.
class BriefHost : public RecordingHost
{
public:
    void WaitMs(int ms) override { RecordingHost::WaitMs(ms / kWaitDivisor); }
    static constexpr int kWaitDivisor = 10;
};

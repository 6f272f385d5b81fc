#pragma once

// Ctrl-C as the window's Cancel button: the handler only sets a flag, which
// the flows see at their own safe points through the host's cancel check. A
// second Ctrl-C ends the program at once, for a flow stuck between checks.
class TCtlSignals
{
public:
    static void InstallInterruptHandler();
    static bool Interrupted();
    // For a new run in the same process.
    static void Reset();
};

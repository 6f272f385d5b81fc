#include "TCtlSignals.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int)
{
    g_interrupted = 1;
    std::signal(SIGINT, SIG_DFL);
}
} // namespace

void TCtlSignals::InstallInterruptHandler()
{
    std::signal(SIGINT, OnInterrupt);
}

bool TCtlSignals::Interrupted()
{
    return g_interrupted != 0;
}

void TCtlSignals::Reset()
{
    g_interrupted = 0;
}

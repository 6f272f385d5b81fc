#pragma once

#include "OperationHost.h"

#include <functional>

class TConsoleBox;
class TProgressBox;

// The console and progress operations that every operation reports with,
// on the console box and the progress box of the main window.
class TConsole : public OperationHost
{
public:
    TConsole(TConsoleBox& console, TProgressBox& progress);

    void WaitMs(int ms) override;
    void FlashBusyLed() override;
    // Called when the lamp is lit or a cancel asked for: the window's timer
    // has work again.
    void SetTickNeeded(std::function<void()> tickNeeded) { m_tickNeeded = std::move(tickNeeded); }

    void ConsoleLine(const QString& text) override;
    void VerboseLine(const QString& text) override;
    // Whether VerboseLine reaches the console; kept here rather than in the
    // Advanced page's box, which may not have been built yet.
    void SetVerbose(bool verbose) { m_verbose = verbose; }
    bool Verbose() const { return m_verbose; }
    void ReportDone() override;
    void ReportCancelled() override;
    void ReportTimedOut() override;

    bool CancelRequested() const override;
    void SetCancelFlag(int flag) override;
    int CancelFlag() const;

    void SetProgress(int position) override;
    void SetProgressMax(int maximum) override;
    void SetProgressUnit(const QString& unit, int bytesPerStep) override;

    void SetBusyLed(bool on);
    void ClearConsole() override;

private:
    TConsoleBox& m_console;
    TProgressBox& m_progress;
    bool m_verbose = false;
    std::function<void()> m_tickNeeded;
};

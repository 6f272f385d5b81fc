#pragma once

#include "OperationHost.h"
#include "TProgressText.h"

class TCtlOutput;

// The operation host of the command line: console lines go to the output,
// waits run on the program clock, the cancel flag also holds Ctrl-C.
class TCtlHost : public OperationHost
{
public:
    TCtlHost(TCtlOutput& output, bool verbose);

    void WaitMs(int ms) override;
    void FlashBusyLed() override {}
    void ConsoleLine(const QString& text) override;
    void VerboseLine(const QString& text) override;
    void ReportDone() override;
    void ReportCancelled() override;
    void ReportTimedOut() override;
    // A flow that clears the flag at its start does not clear a Ctrl-C.
    bool CancelRequested() const override;
    void SetCancelFlag(int flag) override { m_cancelFlag = flag; }
    void SetProgress(int position) override;
    void SetProgressMax(int maximum) override;
    void SetProgressUnit(const QString& unit, int bytesPerStep) override;

    // How often a flow reported "Done.": a flow that ends without it did
    // not get through, whatever else it printed.
    int DoneReports() const { return m_doneReports; }
    // The last "##### Error: " line, without the marker: the reason of a
    // flow that stopped on its own.
    const QString& LastErrorLine() const { return m_lastError; }

private:
    TCtlOutput& m_output;
    bool m_verbose;
    int m_cancelFlag = 0;
    int m_progress = 0;
    int m_progressMax = 128;
    TProgressText m_figures;
    QString m_unit = QStringLiteral("rows");
    int m_bytesPerStep = 0;
    int m_doneReports = 0;
    QString m_lastError;
};

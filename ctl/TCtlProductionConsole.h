#pragma once

#include "OperationHost.h"
#include "ProductionWindow.h"

#include <QStringList>

class TCtlOutput;

// The console of a production command on the command line: every line goes
// to the output as the command line's host writes it, and is also kept,
// because the programming step looks for the tool's failure words in the
// console as a whole. The tool's log, when it replaces the console, is
// written out too.
class TCtlProductionConsole : public OperationHost, public ProductionWindow
{
public:
    TCtlProductionConsole(OperationHost& host, TCtlOutput& output);

    void WaitMs(int ms) override { m_host.WaitMs(ms); }
    void FlashBusyLed() override { m_host.FlashBusyLed(); }
    void ConsoleLine(const QString& text) override;
    void VerboseLine(const QString& text) override { m_host.VerboseLine(text); }
    void ReportDone() override;
    void ReportCancelled() override;
    void ReportTimedOut() override;
    bool CancelRequested() const override { return m_host.CancelRequested(); }
    void SetCancelFlag(int flag) override { m_host.SetCancelFlag(flag); }
    void SetProgress(int position) override { m_host.SetProgress(position); }
    void SetProgressMax(int maximum) override { m_host.SetProgressMax(maximum); }
    void SetProgressUnit(const QString& unit, int bytesPerStep) override
    {
        m_host.SetProgressUnit(unit, bytesPerStep);
    }

    void ClearConsole() override { m_lines.clear(); }
    void ReplaceConsole(const QStringList& lines) override;
    QString ConsoleText() const override { return m_lines.join(QLatin1Char('\n')); }
    void ProcessMessages() override;
    void ShowConnectedState() override {}

    const QStringList& Lines() const { return m_lines; }

private:
    OperationHost& m_host;
    TCtlOutput& m_output;
    QStringList m_lines;
};

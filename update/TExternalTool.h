#pragma once

#include "TToolResult.h"

#include <QString>
#include <QStringList>

#include <functional>

class OperationHost;
class Prompter;
class TRunLog;

// Starts the AVR programming tool and waits for its end while the window
// stays live. The callers' command lines are Windows command-line texts; they
// are split into arguments exactly as a Windows program would split them and
// handed to the tool directly, never to a shell.
class TExternalTool
{
public:
    explicit TExternalTool(OperationHost& host);

    // A normal run takes well under a minute; this leaves room for a slow
    // programmer and still ends a tool that hangs on a silent port.
    static constexpr int kDefaultTimeoutMs = 10 * 60 * 1000;

    // Working directory: the folder of programPath. The executable is
    // programPath when it is there, else the fallback program (the tool found
    // on the search path at start). Hidden: the tool's output is kept from the
    // console and goes to the run log only; shown: each line it writes goes to
    // the console (and so to the run log) as it comes. The command line that
    // runs and how the tool ended are written to the run log either way. Its
    // progress bars drive the host's progress (TAvrdudeProgress), hidden or
    // shown, and the bar is set back to 0 at the end. A tool that cannot be
    // started is not reported; the call returns at once with
    // NotStarted. A tool ended on cancel or time-out is asked to terminate,
    // then killed.
    TToolResult RunExternalTool(const QString& programPath, const QString& parameters, bool hidden);

    // While the tool runs, the cancel flag is looked at between waits. With a
    // prompter the user is asked to confirm first (an interrupted programming
    // run can leave the chip without firmware); a "no" clears the flag and
    // the tool goes on. Without one the tool is ended at once.
    void SetPrompter(Prompter* prompter) { m_prompter = prompter; }
    // The run is ended as TimedOut when it lasts longer, on the program clock.
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The run log of hidden output and command lines; without one, the
    // program's current run log, if any.
    void SetRunLog(TRunLog* log) { m_runLog = log; }

    // The tool to run when the program path names none.
    void SetFallbackProgram(const QString& program) { m_fallback = program; }
    // Rewrites the value of each "-P" option (the port) before the tool runs,
    // for example a "COM" name into the device node of the cable.
    void SetPortMap(std::function<QString(const QString& port)> map) { m_portMap = std::move(map); }

    // What the tool would be started with; empty program when none is found.
    struct Launch
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    Launch Prepare(const QString& programPath, const QString& parameters) const;

    // The arguments a Windows program gets from this command-line text.
    static QStringList SplitParameters(const QString& parameters);
    // Text to place between two double quotes of a command line so that the
    // split gives back exactly this text (quotes and backslashes escaped).
    // Plain names and Windows paths come back unchanged.
    static QString QuoteInside(const QString& text);

private:
    bool ConfirmCancel();
    TRunLog* RunLog() const;

    OperationHost& m_host;
    Prompter* m_prompter = nullptr;
    TRunLog* m_runLog = nullptr;
    int m_timeoutMs = kDefaultTimeoutMs;
    QString m_fallback;
    std::function<QString(const QString&)> m_portMap;
};

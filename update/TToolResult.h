#pragma once

#include <QString>

// How a run of the external programming tool ended. Only a tool that ran and
// exited normally with code 0 succeeded; every other ending is a failure the
// caller must not report as success.
struct TToolResult
{
    enum class Ending
    {
        NotStarted, // no program found, or the system refused to start it
        Exited,     // ended by itself; exitCode holds its code
        Crashed,    // ended by a signal or crashed
        Cancelled,  // ended by the program at the user's request
        TimedOut,   // ended by the program after its time limit
    };

    Ending ending = Ending::NotStarted;
    int exitCode = -1;
    // The last non-empty line the tool wrote (empty when its output was not read).
    QString lastLine;

    bool Succeeded() const { return ending == Ending::Exited && exitCode == 0; }

    // The error line for a failed run: "##### Error: AVRdude " and how it
    // ended, with the tool's last line when there is one; empty on success.
    QString FailureLine() const;
};

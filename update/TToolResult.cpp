#include "TToolResult.h"

QString TToolResult::FailureLine() const
{
    if (Succeeded())
        return {};
    QString how;
    switch (ending) {
    case Ending::NotStarted:
        how = QStringLiteral("could not be started");
        break;
    case Ending::Exited:
        how = QStringLiteral("ended with exit code %1").arg(exitCode);
        break;
    case Ending::Crashed:
        how = QStringLiteral("crashed");
        break;
    case Ending::Cancelled:
        how = QStringLiteral("stopped by the user");
        break;
    case Ending::TimedOut:
        how = QStringLiteral("stopped after its time limit without finishing");
        break;
    }
    QString line = QStringLiteral("##### Error: AVRdude ") + how;
    // A tool that never ran wrote nothing of this run.
    if (ending != Ending::NotStarted && !lastLine.isEmpty())
        line += QStringLiteral(": ") + lastLine;
    return line;
}

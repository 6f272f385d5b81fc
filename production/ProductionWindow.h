#pragma once

#include <QString>
#include <QStringList>

// What the production commands need of the window beyond the console lines
// of OperationHost and the prompts: the console as a whole, a turn of the
// event loop, and the controls that follow the connection. A command line
// without a window keeps its output as a list of lines.
class ProductionWindow
{
public:
    virtual ~ProductionWindow() = default;

    virtual void ClearConsole() = 0;
    // Replaces every console line with these.
    virtual void ReplaceConsole(const QStringList& lines) = 0;
    // All console lines, joined by line breaks.
    virtual QString ConsoleText() const = 0;
    // Lets the window handle its pending events once.
    virtual void ProcessMessages() = 0;
    // The controls of a connected board enabled.
    virtual void ShowConnectedState() = 0;
};

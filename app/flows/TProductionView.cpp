/*
 * Forwards the production commands' console and window calls to the window's console, console box
 * and callbacks, and builds the programming tool, board steps and log that the production runs
 * use. m_window is declared before m_tool, so the constructor's call to ToolProgramPath reads an
 * already initialized window.
 */
#include "TProductionView.h"

#include "TConsole.h"
#include "TConsoleBox.h"
#include "TToolLocator.h"

#include <QCoreApplication>

TProductionView::TProductionView(Window window, TZr5Com& com, Prompter& prompter,
                                 TConnection& connection, TIdentification& identification,
                                 TFpgaUpdate& fpgaUpdate, TDspUpdate& dspUpdate,
                                 TMaintenance& maintenance)
    : m_window(std::move(window)), m_tool(m_window.console, ToolProgramPath(), m_window.foundTool),
      m_board(com, m_window.console, connection, identification, fpgaUpdate, dspUpdate,
              maintenance),
      m_log(TProductionLog::DefaultFolder())
{
    m_tool.SetPrompter(&prompter);
}

QString TProductionView::ToolProgramPath() const
{
    // appPath ends in "/", so the tool's file name is simply appended to give a path in the
    // program folder.
    return m_window.appPath + TToolLocator::ProgramFileName(QStringLiteral("avrdude"));
}

void TProductionView::ClearConsole()
{
    m_window.console.ClearConsole();
}

void TProductionView::ReplaceConsole(const QStringList& lines)
{
    m_window.consoleBox.SetLines(lines);
}

QString TProductionView::ConsoleText() const
{
    // Lines are joined with single newlines and no trailing one; an empty box gives an empty
    // string.
    return m_window.consoleBox.Lines().join(QLatin1Char('\n'));
}

void TProductionView::ProcessMessages()
{
    // Lets pending events such as repaints and input run while a long production step keeps the
    // event loop busy.
    QCoreApplication::processEvents();
}

void TProductionView::ShowConnectedState()
{
    m_window.showConnectedState();
}

#include "TProductionView.h"

#include "TConsole.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TToolLocator.h"

#include <QCoreApplication>

TProductionView::TProductionView(TForm1& form, TZr5Com& com, Prompter& prompter,
                                 TConnection& connection, TIdentification& identification,
                                 TFpgaUpdate& fpgaUpdate, TDspUpdate& dspUpdate,
                                 TMaintenance& maintenance)
    : m_form(form),
      m_tool(form.Console(),
             form.AppPath() + TToolLocator::ProgramFileName(QStringLiteral("avrdude")),
             [&form] { return form.AvrdudePath(); }),
      m_board(com, form.Console(), connection, identification, fpgaUpdate, dspUpdate, maintenance),
      m_log(TProductionLog::DefaultFolder())
{
    m_tool.SetPrompter(&prompter);
}

QString TProductionView::ToolProgramPath() const
{
    return m_form.AppPath() + TToolLocator::ProgramFileName(QStringLiteral("avrdude"));
}

void TProductionView::ClearConsole()
{
    m_form.Console().ClearConsole();
}

void TProductionView::ReplaceConsole(const QStringList& lines)
{
    m_form.ConsoleBox()->SetLines(lines);
}

QString TProductionView::ConsoleText() const
{
    return m_form.ConsoleBox()->Lines().join(QLatin1Char('\n'));
}

void TProductionView::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TProductionView::ShowConnectedState()
{
    m_form.ShowConnectedState();
}

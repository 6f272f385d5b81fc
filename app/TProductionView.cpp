#include "TProductionView.h"

#include "TConsole.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TToolLocator.h"

#include <QCoreApplication>

TProductionView::TProductionView(TForm1& form)
    : m_form(form),
      m_tool(form.Host(), form.AppPath() + TToolLocator::ProgramFileName(QStringLiteral("avrdude")),
             [&form] { return form.AvrdudePath(); }),
      m_board(form.Com(), form.Host(), form.Connection(), form.Identification(), form.FpgaUpdate(),
              form.DspUpdate(), form.Maintenance()),
      m_log(TProductionLog::DefaultFolder())
{
    m_tool.SetPrompter(&form.Prompt());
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

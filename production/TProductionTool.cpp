#include "TProductionTool.h"

#include "TDiamexPort.h"

#include <QDir>

TProductionTool::TProductionTool(OperationHost& host, QString programPath,
                                 std::function<QString()> fallback)
    : m_host(host), m_programPath(std::move(programPath)), m_fallback(std::move(fallback))
{
}

TExternalTool TProductionTool::Tool() const
{
    TExternalTool tool(m_host);
    if (m_fallback)
        tool.SetFallbackProgram(m_fallback());
#ifndef Q_OS_WIN
    // The command lines name the ISP programmer's port the Windows way.
    tool.SetPortMap([](const QString& port) { return TDiamexPort::DeviceName(port); });
#endif
    tool.SetPrompter(m_prompter);
    return tool;
}

bool TProductionTool::ProgrammingToolFound() const
{
#ifdef Q_OS_WIN
    const QDir work = QDir::current();
    return work.exists(QStringLiteral("avrdude.exe")) &&
           work.exists(QStringLiteral("avrdude.conf"));
#else
    // The tool beside the program or the one on the search path; without a
    // configuration beside it the tool's own applies.
    return !Tool().Prepare(m_programPath, QString()).program.isEmpty();
#endif
}

TToolResult TProductionTool::RunExternalTool(const QString& programPath, const QString& parameters,
                                             bool hidden)
{
    return Tool().RunExternalTool(programPath, parameters, hidden);
}

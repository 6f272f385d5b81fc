#include "TProductionTool.h"

#include "TDiamexPort.h"

#include <QDir>

TProductionTool::TProductionTool(OperationHost& host, QString programPath,
                                 std::function<QString()> fallback)
    : m_programPath(std::move(programPath)), m_fallback(std::move(fallback)), m_tool(host)
{
#ifndef Q_OS_WIN
    // The command lines name the ISP programmer's port the Windows way.
    m_tool.SetPortMap([](const QString& port) { return TDiamexPort::DeviceName(port); });
#endif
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
    if (m_fallback)
        m_tool.SetFallbackProgram(m_fallback());
    return !m_tool.Prepare(m_programPath, QString()).program.isEmpty();
#endif
}

TToolResult TProductionTool::RunExternalTool(const QString& programPath, const QString& parameters,
                                             bool hidden)
{
    if (m_fallback)
        m_tool.SetFallbackProgram(m_fallback());
    m_tool.SetPrompter(m_prompter);
    return m_tool.RunExternalTool(programPath, parameters, hidden);
}

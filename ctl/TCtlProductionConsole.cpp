#include "TCtlProductionConsole.h"

#include "TCtlOutput.h"

#include <QCoreApplication>

TCtlProductionConsole::TCtlProductionConsole(OperationHost& host, TCtlOutput& output)
    : m_host(host), m_output(output)
{
}

void TCtlProductionConsole::ConsoleLine(const QString& text)
{
    m_lines << text;
    m_host.ConsoleLine(text);
}

void TCtlProductionConsole::ReportDone()
{
    m_lines << QString() << QStringLiteral("Done.") << QString();
    m_host.ReportDone();
}

void TCtlProductionConsole::ReportCancelled()
{
    m_lines << QStringLiteral("##### Warning: Process cancelled by user");
    m_host.ReportCancelled();
}

void TCtlProductionConsole::ReportTimedOut()
{
    m_lines << QStringLiteral("##### Warning: No response or process timed out");
    m_host.ReportTimedOut();
}

void TCtlProductionConsole::ReplaceConsole(const QStringList& lines)
{
    m_lines = lines;
    for (const QString& line : lines)
        m_output.ConsoleLine(line);
}

void TCtlProductionConsole::ProcessMessages()
{
    QCoreApplication::processEvents();
}

#pragma once

#include "ProgrammingTool.h"
#include "TExternalTool.h"

#include <functional>

class OperationHost;
class Prompter;

// The programming tool on the ISP programmer's port: the tool beside the
// program, else the one found on the search path.
class TProductionTool : public ProgrammingTool
{
public:
    // fallback: the tool found on the search path, asked at each run (the
    // window looks for it only once it is shown).
    TProductionTool(OperationHost& host, QString programPath,
                    std::function<QString()> fallback = {});

    // Cancel asks before it ends the programmer mid-write; nullptr ends it
    // at once.
    void SetPrompter(Prompter* prompter) { m_prompter = prompter; }

    bool ProgrammingToolFound() const override;
    TToolResult RunExternalTool(const QString& programPath, const QString& parameters,
                                bool hidden) override;

private:
    // A runner set up for this call: the fallback is asked anew each time.
    TExternalTool Tool() const;

    OperationHost& m_host;
    QString m_programPath;
    std::function<QString()> m_fallback;
    Prompter* m_prompter = nullptr;
};

#pragma once

#include "TToolResult.h"

#include <QString>

// The AVR programming tool as production starts it: tests script its endings
// and the log it writes.
class ProgrammingTool
{
public:
    virtual ~ProgrammingTool() = default;

    // True when the tool can be started: the production file check reports
    // it missing otherwise.
    virtual bool ProgrammingToolFound() const = 0;
    // Starts the tool and returns how it ended, once it has.
    virtual TToolResult RunExternalTool(const QString& programPath, const QString& parameters,
                                        bool hidden) = 0;
};

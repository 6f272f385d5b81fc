#pragma once

#include "TCtlExitCode.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class OperationHost;
class TCtlOptions;
class TCtlOutput;

// A production station: one "zr5ctl production" per ISP programmer, all at
// once, each with its own cable and files; waits for all and prints one
// summary row per board. The production log gets each board's line from
// its own run.
class TCtlStation
{
public:
    struct Board
    {
        QString name;
        QString programmer;
        QString port; // the board's cable; empty with --simulate
    };

    TCtlStation(const TCtlOptions& options, TCtlOutput& output, OperationHost& host);

    // The boards from --config, else from --programmer/--port in pairs.
    // False, with reason, when they do not fit.
    bool ReadBoards(QList<Board>& boards, QString& reason) const;

    // The arguments of one board's run.
    QStringList ChildArguments(const Board& board) const;

    TCtlExitCode Run(QString& reason, QJsonObject& data);

private:
    const TCtlOptions& m_options;
    TCtlOutput& m_output;
    OperationHost& m_host;
};

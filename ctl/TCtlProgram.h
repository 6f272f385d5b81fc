#pragma once

#include "TAvrUpdate.h"

#include <QString>
#include <QStringList>

class QIODevice;

// zr5ctl from its arguments to its exit code: help and version, the usage
// check, the devices, and the command's run.
class TCtlProgram
{
public:
    // terminal: where confirmations are answered, nullptr when there is none.
    TCtlProgram(QIODevice& out, QIODevice& err, QIODevice* terminal, QString programFolder);

    // Leaves the devices as they are installed (a test's board) instead of
    // installing those the options name.
    void UseInstalledDevices() { m_installDevices = false; }
    // Progress drawn as a bar on err, for a person at a terminal.
    void SetProgressBar(bool enable) { m_progressBar = enable; }
    // Runs instead of the programming tool (tests play the tool).
    void SetToolRunner(TAvrUpdate::ToolRunner runner) { m_toolRunner = std::move(runner); }

    // arguments[0] is the program itself.
    int Run(const QStringList& arguments);

    static QString Version();

private:
    QIODevice& m_out;
    QIODevice& m_err;
    QIODevice* m_terminal;
    QString m_programFolder;
    bool m_installDevices = true;
    bool m_progressBar = false;
    TAvrUpdate::ToolRunner m_toolRunner;
};

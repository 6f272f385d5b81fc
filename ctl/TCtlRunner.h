#pragma once

#include "SoundPlayer.h"
#include "TBoardState.h"
#include "TConnection.h"
#include "TCtlConnectionView.h"
#include "TCtlExitCode.h"
#include "TCtlHost.h"
#include "TCtlOptions.h"
#include "TCtlPrompter.h"
#include "TLink.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

#include <QJsonObject>

class QIODevice;
class TCtlOutput;
class TPageModel;

// One run of zr5ctl: connects through the window's connect flow and runs one
// command over the same flows the window uses. Every outcome ends in one
// exit code; a failure also in a one-line reason.
class TCtlRunner
{
public:
    // device: what the connect flow chooses (see TCtlDevices::Install).
    // terminal: where confirmations are answered, nullptr when there is no
    // terminal; question: where they are asked. programFolder holds the
    // shipped table files that give a page read its rows.
    TCtlRunner(const TCtlOptions& options, const QString& device, TCtlOutput& output,
               QIODevice* terminal, QIODevice& question, QString programFolder);

    // The exit code; the result is written to the output.
    int Run();

    TCtlHost& Host() { return m_host; }

private:
    class Silence : public SoundPlayer
    {
    public:
        void Play(const QString&) override {}
    };

    TCtlExitCode Dispatch();
    TCtlExitCode Ports();
    TCtlExitCode Info();
    TCtlExitCode Get();
    TCtlExitCode Send();
    TCtlExitCode Set();
    TCtlExitCode Upload();

    TCtlExitCode Connect();
    // Connects, then reads or sends the page of model: success only when
    // every parameter answered.
    TCtlExitCode TransferPage(bool reading, const QString& page, TPageModel& model);
    TCtlExitCode Fail(TCtlExitCode code, const QString& reason);

    const TCtlOptions& m_options;
    TCtlOutput& m_output;
    QString m_programFolder;
    TCtlHost m_host;
    TCtlPrompter m_prompter;
    Silence m_sound;
    TLink m_link;
    TZr5Com m_com;
    TZR5Record m_record;
    TBoardState m_state;
    TCtlConnectionView m_view;
    TConnection m_connection;
    QString m_reason;
    QJsonObject m_data;
};

#pragma once

#include "SoundPlayer.h"
#include "TAvrUpdate.h"
#include "TBoardState.h"
#include "TConnection.h"
#include "TCtlConnectionView.h"
#include "TCtlExitCode.h"
#include "TCtlHost.h"
#include "TCtlOptions.h"
#include "TCtlPageDifferences.h"
#include "TCtlPrompter.h"
#include "TLink.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

#include <QJsonObject>

class QIODevice;
class TBlockTransfer;
class TCtlOutput;
class TDataFlashUploads;
class TIdentification;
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
    // Runs instead of the programming tool (tests play the tool).
    void SetToolRunner(TAvrUpdate::ToolRunner runner) { m_toolRunner = std::move(runner); }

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
    // production, fuses, finalize, station.
    TCtlExitCode ProductionCommand();
    TCtlExitCode Fpga();
    TCtlExitCode Dsp();
    TCtlExitCode Backup();
    TCtlExitCode Restore();
    TCtlExitCode Compare();
    TCtlExitCode SendChanged(const QString& page, TPageModel& file);
    TCtlExitCode UpdateFirmware();

    TCtlExitCode Connect();
    // Identifies the connected board as the window does on connecting: a
    // cable gone part way is handled as the window handles it, and nothing
    // that the identification did not reach is handed on.
    TCtlExitCode Identify(TIdentification& identification);
    // Without --port, several cables are refused as the connect flow would
    // refuse them, before a command that reaches the board only late.
    TCtlExitCode CableChosenFirst();
    // Connects, then reads or sends the page of model: success only when
    // every parameter answered. reportEnd closes with "Done.".
    TCtlExitCode TransferPage(bool reading, const QString& page, TPageModel& model,
                              bool reportEnd = true);
    // The page file of page into model, warnings on the console.
    TCtlExitCode LoadPageFile(const QString& page, const QString& path, TPageModel& model);
    // The shipped tables that give the table pages their rows.
    TCtlExitCode LoadShippedTables(TPageModel& model, const QStringList& pages);
    // Connects and reads the board's values of the rows of the page file.
    TCtlExitCode ReadDifferences(const QString& page, TPageModel& file,
                                 QList<TCtlPageDifferences::Row>& rows, int& compared);
    // Checks the image, connects and runs flow with a block transfer whose
    // open dialogs answer with path; the outcome as TransferOutcome judges.
    // A flow that ends with other than Success ends the command with it.
    using ImageFlow =
        std::function<TCtlExitCode(TBlockTransfer&, TDataFlashUploads&, Prompter::FileRequest&)>;
    TCtlExitCode RunImageFlow(const QString& path, const ImageFlow& flow);
    // An image file the DataFlash can take.
    TCtlExitCode CheckImageFile(const QString& path);
    // How a flow that sends an image ended, judged by what it left behind.
    TCtlExitCode TransferOutcome();
    // A flow with "Done." at its end that did not get there: onError when it
    // printed an error line, else NoAnswer.
    TCtlExitCode Unfinished(int doneBefore, const QString& what,
                            TCtlExitCode onError = TCtlExitCode::BoardError);
    TToolResult RunAvrdude(const QString& program, const QString& parameters,
                           const std::function<QString(const QString&)>& portMap,
                           const QString& fallback);
    TCtlExitCode Fail(TCtlExitCode code, const QString& reason);

    const TCtlOptions& m_options;
    TCtlOutput& m_output;
    QString m_programFolder;
    QIODevice* m_terminal;
    QIODevice& m_question;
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
    TAvrUpdate::ToolRunner m_toolRunner;
};

#pragma once

#include "TCtlExitCode.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class QIODevice;
class Prompter;
class SoundPlayer;
class TConnection;
class TCtlHost;
class TCtlOptions;
class TCtlOutput;
class TZr5Com;
struct TZR5Record;
class TBoardState;

// zr5ctl's production commands over the window's production flows:
// "production" (the ISP run with all its steps, one line in the production
// log), "fuses" (fuse repair) and "finalize".
class TCtlProduction
{
public:
    struct Parts
    {
        const TCtlOptions& options;
        TZr5Com& com;
        TZR5Record& record;
        TCtlHost& host;
        Prompter& prompter;
        SoundPlayer& sound;
        TConnection& connection;
        // What identification reports the board's verdicts to.
        TBoardState& state;
        TCtlOutput& output;
        QIODevice* terminal;
        QIODevice& question;
        QString programFolder;
    };

    explicit TCtlProduction(Parts parts);

    static bool Handles(const QString& command);

    // The exit code; reason and data receive the result's text and fields.
    TCtlExitCode Run(QString& reason, QJsonObject& data);

private:
    TCtlExitCode Production(QString& reason, QJsonObject& data);
    TCtlExitCode Fuses(QString& reason, QJsonObject& data);
    TCtlExitCode Finalize(QString& reason, QJsonObject& data);
    // Success when the console ends in "Done."; else the last error line as
    // the reason and failure (or Cancelled after Ctrl-C).
    TCtlExitCode Ending(const QStringList& lines, const QString& what, TCtlExitCode failure,
                        QString& reason) const;

    Parts m_parts;
    // Resolved from where zr5ctl was called.
    QString m_toolPath;
    QString m_logFolder;
};

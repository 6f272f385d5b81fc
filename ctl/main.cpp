#include "TCtlProgram.h"
#include "TRunLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zr5ctl"));
    QCoreApplication::setApplicationVersion(TCtlProgram::Version());

    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Confirmations are asked only of a person at a terminal.
    QFile terminal;
    const bool interactive =
        isatty(STDIN_FILENO) && isatty(STDERR_FILENO) && terminal.open(stdin, QIODevice::ReadOnly);

    // The table files lie beside the program in the build folder, and in
    // the shared data folder of an installation.
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString shared = programDir.absoluteFilePath(QStringLiteral("../share/zr5remote"));
    const QString dataFolder =
        QFileInfo::exists(programDir.filePath(QStringLiteral("zr5_organ_defaults.csv")))
            ? programDir.absolutePath()
            : QDir::cleanPath(shared);

    // Every console line of this run also goes to its own log file; a
    // missing log does not stop a run a script depends on.
    TRunLog runLog;
    if (runLog.Open(TRunLog::DefaultFolder(), QStringLiteral("zr5ctl"),
                    QDateTime::currentDateTime())) {
        TRunLog::SetCurrent(&runLog);
        runLog.Write(
            QStringLiteral("zr5ctl %1 started: %2")
                .arg(TCtlProgram::Version(), QCoreApplication::arguments().join(QLatin1Char(' '))));
    }

    TCtlProgram program(out, err, interactive ? &terminal : nullptr, dataFolder);
    program.SetProgressBar(isatty(STDERR_FILENO));
    const int exitCode = program.Run(QCoreApplication::arguments());
    runLog.Write(QStringLiteral("zr5ctl ended with exit code %1.").arg(exitCode));
    return exitCode;
}

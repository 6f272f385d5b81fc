#include "TCtlProgram.h"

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

    TCtlProgram program(out, err, interactive ? &terminal : nullptr, dataFolder);
    return program.Run(QCoreApplication::arguments());
}

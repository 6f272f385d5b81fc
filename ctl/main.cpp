#include "TCtlProgram.h"

#include <QCoreApplication>
#include <QFile>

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

    TCtlProgram program(out, err, interactive ? &terminal : nullptr,
                        QCoreApplication::applicationDirPath());
    return program.Run(QCoreApplication::arguments());
}

#include "TCtlDevices.h"
#include "TCtlOptions.h"
#include "TCtlOutput.h"
#include "TCtlRunner.h"
#include "TCtlSignals.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zr5ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZR5_VERSION));

    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);

    const TCtlOptions options = TCtlOptions::Parse(QCoreApplication::arguments());
    if (options.HelpRequested()) {
        out.write(TCtlOptions::HelpText().toUtf8());
        return 0;
    }
    if (options.VersionRequested()) {
        out.write(QByteArrayLiteral("zr5ctl " ZR5_VERSION "\n"));
        return 0;
    }
    TCtlOutput output(out, err, options.Json());
    if (!options.Ok()) {
        output.Result(options.Command(), ToInt(TCtlExitCode::Usage),
                      options.Error() + QStringLiteral(" (zr5ctl --help shows the usage)"));
        return ToInt(TCtlExitCode::Usage);
    }

    // Confirmations are asked only of a person at a terminal.
    QFile terminal;
    const bool interactive =
        isatty(STDIN_FILENO) && isatty(STDERR_FILENO) && terminal.open(stdin, QIODevice::ReadOnly);

    TCtlSignals::InstallInterruptHandler();
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString device = TCtlDevices::Install(options, programFolder);
    TCtlRunner runner(options, device, output, interactive ? &terminal : nullptr, err,
                      programFolder);
    return runner.Run();
}

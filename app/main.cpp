#include "D2xxLibrary.h"
#include "SerialPortBackend.h"
#include "TCommandLine.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TProgram.h"
#include "TRunLog.h"
#include "TScreenshots.h"
#include "TSession.h"
#include "TSettingsStore.h"
#include "TSimulatorProcess.h"
#include "TStopSignals.h"
#include "ZR5Version.h"

#include <QApplication>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include <memory>

int main(int argc, char* argv[])
{
    // Read before the toolkit starts, so that --help and mistakes need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const TCommandLine options = TCommandLine::Parse(arguments);
    QTextStream err(stderr);
    if (!options.Ok()) {
        err << options.Error() << "\nTry '" << arguments.value(0) << " --help'.\n";
        return TCommandLine::kUsageExitCode;
    }
    if (options.HelpRequested()) {
        QTextStream(stdout) << options.HelpText();
        return 0;
    }
    if (options.VersionRequested()) {
        QTextStream(stdout) << options.VersionText();
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("ZR5 Remote");
    QApplication::setApplicationVersion(QStringLiteral(ZR5_VERSION));
    // Lets the desktop match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brackwell.ZR5Remote"));

    // Every console line of this run also goes to its own log file.
    TRunLog runLog;
    if (runLog.Open(TRunLog::DefaultFolder(), QStringLiteral("zr5remote"),
                    QDateTime::currentDateTime())) {
        TRunLog::SetCurrent(&runLog);
        runLog.Write(QStringLiteral("ZR5 Remote %1 started: %2")
                         .arg(QStringLiteral(ZR5_VERSION), arguments.join(QLatin1Char(' '))));
    } else {
        err << runLog.Error() << Qt::endl;
    }

    QStringList ports = options.Ports();
    // Declared before the windows so that it outlives them: the link to its
    // port is closed before the simulator goes.
    std::unique_ptr<TSimulatorProcess> simulator;
    if (options.Simulate()) {
        simulator = std::make_unique<TSimulatorProcess>(QApplication::applicationDirPath() +
                                                        QStringLiteral("/zr5-board-sim"));
        if (!simulator->Start(options.SimulatorArguments())) {
            err << simulator->Error() << "\n";
            return 1;
        }
        ports << simulator->PortPath();
    }
    const auto cables = std::make_shared<SerialPortBackend>(ports);
    D2xxLibrary::instance().addBackend(cables);

    TAppEnvironment environment = TAppEnvironment::FromApplication();
    const QString screenshotDir = options.ScreenshotDir();
    // The pictures connect by themselves, once the window is on the screen.
    environment.connectAtStart = options.ConnectAtStart() && screenshotDir.isEmpty();
    TProgram program(environment);
    // Read after the window has loaded (and first written) the settings;
    // the latency is set only when a cable is opened.
    std::unique_ptr<QSettings> settings;
    if (!environment.settingsFile.isEmpty())
        settings = std::make_unique<QSettings>(environment.settingsFile, QSettings::IniFormat);
    else if (environment.userSettings)
        settings =
            std::make_unique<QSettings>(QStringLiteral("Brackwell"), QStringLiteral("ZR5remote"));
    cables->setLowLatency(!options.DriverLatency() &&
                          (!settings || TSettingsStore(*settings).LowLatency()));
    // Interrupted from a terminal, the program still shuts down in order.
    TStopSignals stopSignals;
    QObject::connect(&stopSignals, &TStopSignals::StopRequested, &program.Form1(), [&program] {
        program.Form1().FileExit1Execute();
        // Also ends the loops of open dialogs.
        QCoreApplication::quit();
    });
    program.Form1().show();
    if (!screenshotDir.isEmpty()) {
        QTimer::singleShot(0, &program.Form1(), [&program, &err, screenshotDir] {
            const QString error =
                TScreenshots::Take(program.Form1(), program.Session().Link(), screenshotDir);
            if (!error.isEmpty())
                err << error << Qt::endl;
            program.Form1().FileExit1Execute();
            QCoreApplication::exit(error.isEmpty() ? 0 : 1);
        });
    }
    if (options.QuitAfterStart()) {
        // Once the window is up: what start-up found, and whether all of it was there.
        QTimer::singleShot(0, &program.Form1(), [&program] {
            const QStringList lines = program.Form1().ConsoleBox()->Lines();
            QTextStream out(stdout);
            for (const QString& line : lines)
                out << line << '\n';
            const bool complete = !lines.join('\n').contains(QStringLiteral("##### Error: "));
            program.Form1().FileExit1Execute();
            QCoreApplication::exit(complete ? 0 : 1);
        });
    }
    return QApplication::exec();
}

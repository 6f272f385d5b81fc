#include "EZr5Error.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "TAppEnvironment.h"
#include "TCommandLine.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "THandlerGuard.h"
#include "TSession.h"
#include "TSimulatorProcess.h"
#include "TToolLocator.h"
#include "ZR5Version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

QString makeFile(const QString& folder, const QString& name, bool executable)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

class TstAppStartup : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void screenshotsOption_data();
    void screenshotsOption();

    void versionAndCheckOptions_data();
    void versionAndCheckOptions();
    void tablesAndDialogFolders_data();
    void tablesAndDialogFolders();
    void installedWindowReadsTheShareFolder();
    void toolIsFoundBesideProgramFirstThenOnPath();
    void toolLookupSkipsWhatCannotRun();

    void raisedErrorEndsHandlerWithErrorBox();
    void otherHandlersRunWithoutBox();

    void simulatorNamesItsPortAndGetsItsArguments();
    void simulatorFailures_data();
    void simulatorFailures();
    void simulatorIsStoppedWithItsOwner();
};

void TstAppStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QStringList>("simulatorArguments");

    QTest::newRow("nothing") << QStringList{} << true << false << QStringList{} << false
                             << QStringList{};
    QTest::newRow("two ports") << QStringList{"--port", "/dev/ttyUSB3", "--port=/tmp/pty one"}
                               << true << false << QStringList{"/dev/ttyUSB3", "/tmp/pty one"}
                               << false << QStringList{};
    QTest::newRow("simulator with options")
        << QStringList{"--simulate", "--simulate-arg", "--fault=silent", "--simulate-arg",
                       "--wire-timing"}
        << true << false << QStringList{} << true << QStringList{"--fault=silent", "--wire-timing"};
    QTest::newRow("help") << QStringList{"--help"} << true << true << QStringList{} << false
                          << QStringList{};
    QTest::newRow("connect to the simulator at start")
        << QStringList{"--simulate", "--connect"} << true << false << QStringList{} << true
        << QStringList{};
    QTest::newRow("driver's latency kept")
        << QStringList{"--driver-latency", "--port", "/dev/ttyUSB0"} << true << false
        << QStringList{"/dev/ttyUSB0"} << false << QStringList{};
    QTest::newRow("connect with a value")
        << QStringList{"--connect=0"} << false << false << QStringList{} << false << QStringList{};
    QTest::newRow("toolkit option left to the toolkit")
        << QStringList{"-platform", "offscreen", "--port", "/dev/ttyS0"} << true << false
        << QStringList{"/dev/ttyS0"} << false << QStringList{};
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << false << false << QStringList{} << false << QStringList{};
    QTest::newRow("port without path")
        << QStringList{"--port"} << false << false << QStringList{} << false << QStringList{};
    QTest::newRow("stray argument")
        << QStringList{"file.csv"} << false << false << QStringList{} << false << QStringList{};
    QTest::newRow("simulator option without simulator")
        << QStringList{"--simulate-arg", "--fault=silent"} << false << false << QStringList{}
        << false << QStringList{};
}

void TstAppStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(bool, help);
    QFETCH(QStringList, ports);
    QFETCH(bool, simulate);
    QFETCH(QStringList, simulatorArguments);

    const TCommandLine line = TCommandLine::Parse(QStringList{"/opt/zr5/zr5remote"} + arguments);
    QCOMPARE(line.Ok(), ok);
    QCOMPARE(line.Error().isEmpty(), ok);
    QVERIFY(line.HelpText().startsWith("Usage: zr5remote"));
    QVERIFY(line.HelpText().contains("--simulate-arg"));
    if (!ok)
        return;
    QCOMPARE(line.HelpRequested(), help);
    QCOMPARE(line.Ports(), ports);
    QCOMPARE(line.Simulate(), simulate);
    QCOMPARE(line.SimulatorArguments(), simulatorArguments);
    QCOMPARE(line.ConnectAtStart(), arguments.contains("--connect"));
    QCOMPARE(line.DriverLatency(), arguments.contains("--driver-latency"));
}

void TstAppStartup::screenshotsOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("folder");
    QTest::newRow("none") << QStringList{"--simulate"} << true << QString();
    QTest::newRow("into a folder")
        << QStringList{"--simulate", "--screenshots", "docs/shots"} << true << "docs/shots";
    QTest::newRow("without a folder") << QStringList{"--screenshots"} << false << QString();
    QTest::newRow("empty folder") << QStringList{"--screenshots="} << false << QString();
}

void TstAppStartup::screenshotsOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, folder);
    const TCommandLine line = TCommandLine::Parse(QStringList{"zr5remote"} + arguments);
    QCOMPARE(line.Ok(), ok);
    QVERIFY(line.HelpText().contains("--screenshots <DIR>"));
    if (ok)
        QCOMPARE(line.ScreenshotDir(), folder);
}

void TstAppStartup::versionAndCheckOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("quitAfterStart");
    QTest::newRow("version") << QStringList{"--version"} << true << true << false;
    QTest::newRow("check the start") << QStringList{"--quit-after-start"} << true << false << true;
    QTest::newRow("check the start with the simulator")
        << QStringList{"--simulate", "--quit-after-start"} << true << false << true;
    QTest::newRow("check the start while taking pictures")
        << QStringList{"--quit-after-start", "--screenshots", "shots"} << false << false << true;
}

void TstAppStartup::versionAndCheckOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(bool, version);
    QFETCH(bool, quitAfterStart);
    const TCommandLine line = TCommandLine::Parse(QStringList{"/usr/bin/zr5remote"} + arguments);
    QCOMPARE(line.Ok(), ok);
    QVERIFY(line.HelpText().contains("--version"));
    QVERIFY(line.HelpText().contains("--quit-after-start"));
    QCOMPARE(line.VersionText(), QStringLiteral("zr5remote " ZR5_VERSION "\n"));
    if (!ok)
        return;
    QCOMPARE(line.VersionRequested(), version);
    QCOMPARE(line.QuitAfterStart(), quitAfterStart);
}

// Where the program reads its tables and where its dialogs open, for a build
// folder, an installation (<prefix>/bin and <prefix>/share/zr5remote) and a
// program folder without tables.
void TstAppStartup::tablesAndDialogFolders_data()
{
    QTest::addColumn<QStringList>("tableFolders");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("dialogFolder");
    QTest::newRow("build folder") << QStringList{"bin"} << "bin"
                                  << "bin";
    QTest::newRow("installed") << QStringList{"share/zr5remote"} << "share/zr5remote"
                               << "home";
    QTest::newRow("tables beside the installed program win")
        << QStringList{"bin", "share/zr5remote"} << "bin"
        << "bin";
    QTest::newRow("no tables anywhere") << QStringList{} << "bin"
                                        << "bin";
    QTest::newRow("share folder without tables") << QStringList{"share/other"} << "bin"
                                                 << "bin";
}

void TstAppStartup::tablesAndDialogFolders()
{
    QFETCH(QStringList, tableFolders);
    QFETCH(QString, dataFolder);
    QFETCH(QString, dialogFolder);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("bin"));
    QDir().mkpath(dir.filePath("home"));
    QDir().mkpath(dir.filePath("share/zr5remote"));
    for (const QString& folder : tableFolders)
        makeFile(dir.filePath(folder), "zr5_organ_defaults.csv", false);
    const QString root = QDir(dir.path()).canonicalPath() + "/";

    const QString data = TAppEnvironment::DataFolder(root + "bin");
    QCOMPARE(data, root + dataFolder + "/");
    QCOMPARE(TAppEnvironment::DocumentsFolder(root + "bin/", data, root + "home"),
             root + dialogFolder + "/");
}

void TstAppStartup::installedWindowReadsTheShareFolder()
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin") + "/";
    const QString share = dir.filePath("share/zr5remote") + "/";
    const QString home = dir.filePath("home") + "/";
    for (const QString& folder : {bin, share, home})
        QVERIFY(QDir().mkpath(folder));
    const QDir shipped(QStringLiteral(ZR5_DATA_DIR));
    for (const QString& name : shipped.entryList({"*.csv"}, QDir::Files))
        QVERIFY(QFile::copy(shipped.filePath(name), share + name));

    ScriptedPrompter prompter;
    RecordingSound sound;
    TAppEnvironment env;
    env.appPath = bin;
    env.dataPath = share;
    env.documentsPath = home;
    env.prompter = &prompter;
    env.sound = &sound;
    TSession session(env);
    TForm1 form(session);

    QCOMPARE(session.ZR5Record().OrganParamFile, share + "zr5_organ_defaults.csv");
    QCOMPARE(session.ZR5Record().LowerPresetFile, share + "zr5_lower_presets.csv");
    const QStringList lines = form.ConsoleBox()->Lines();
    // The side tables came from the share folder too; only the tool is missing.
    QCOMPARE(lines.filter("##### Error"), QStringList{"##### Error: Missing file avrdude"});
    QVERIFY(lines.contains("Using Organ Param file: zr5_organ_defaults.csv"));
    QCOMPARE(form.FileDialogs().OpenRequest().initialDir, home);
    QCOMPARE(form.FileDialogs().SaveRequest().initialDir, home);
}

void TstAppStartup::toolIsFoundBesideProgramFirstThenOnPath()
{
    QTemporaryDir dir;
    const QString app = dir.filePath("app") + "/";
    const QString first = dir.filePath("bin1");
    const QString second = dir.filePath("bin2");
    QDir().mkpath(app);
    makeFile(second, "avrdude", true);
    QCOMPARE(TToolLocator::Find("avrdude", app, {first, second}), QDir(second).filePath("avrdude"));

    makeFile(first, "avrdude", true);
    QCOMPARE(TToolLocator::Find("avrdude", app, {first, second}), QDir(first).filePath("avrdude"));

    makeFile(app, "avrdude", true);
    QCOMPARE(TToolLocator::Find("avrdude", app, {first, second}), app + "avrdude");
}

void TstAppStartup::toolLookupSkipsWhatCannotRun()
{
    QTemporaryDir dir;
    const QString app = dir.filePath("app") + "/";
    makeFile(app, "avrdude", false);
    QDir().mkpath(dir.filePath("bin/avrdude"));
    QCOMPARE(TToolLocator::Find("avrdude", app, {dir.filePath("bin"), QString()}), QString());
    QCOMPARE(TToolLocator::ProgramFileName("avrdude"),
#ifdef Q_OS_WIN
             QStringLiteral("avrdude.exe")
#else
             QStringLiteral("avrdude")
#endif
    );
}

void TstAppStartup::raisedErrorEndsHandlerWithErrorBox()
{
    ScriptedPrompter prompter;
    bool rest = false;
    const bool completed = THandlerGuard::Run(prompter, [&] {
        throw EZr5Error("tftdichip.closeDevice: Not open");
        rest = true;
    });
    QVERIFY(!completed);
    QVERIFY(!rest);
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Error);
    QCOMPARE(prompter.messages[0].text, QStringLiteral("tftdichip.closeDevice: Not open"));
    QCOMPARE(prompter.messages[0].buttons, Prompter::Buttons::Ok);

    // The program goes on: the next handler runs normally.
    QVERIFY(THandlerGuard::Run(prompter, [] {}));
    QCOMPARE(prompter.messages.size(), 1);
}

void TstAppStartup::otherHandlersRunWithoutBox()
{
    ScriptedPrompter prompter;
    int runs = 0;
    QVERIFY(THandlerGuard::Run(prompter, [&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(prompter.messages.isEmpty());
}

void TstAppStartup::simulatorNamesItsPortAndGetsItsArguments()
{
    QTemporaryDir dir;
    const QString argsFile = dir.filePath("args");
    const QString script =
        writeScript(dir, "sim",
                    "for a in \"$@\"; do echo \"$a\" >> '" + argsFile.toLocal8Bit() +
                        "'; done\necho /dev/null\necho later output\n"
                        "exec sleep 30\n");
    TSimulatorProcess simulator(script);
    QVERIFY2(simulator.Start({"--fault=silent", "two words"}), qPrintable(simulator.Error()));
    QCOMPARE(simulator.PortPath(), QStringLiteral("/dev/null"));
    QVERIFY(simulator.Running());

    QFile args(argsFile);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(args.readAll()), QStringLiteral("--fault=silent\ntwo words\n"));
}

void TstAppStartup::simulatorFailures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("ends without port") << QByteArray("exit 3\n") << "ended without naming";
    QTest::newRow("stays silent") << QByteArray("exec sleep 30\n") << "named no port";
    QTest::newRow("names no port") << QByteArray("echo\nexec sleep 30\n") << "empty port";
    QTest::newRow("prints something else")
        << QByteArray("echo Usage: sim [options]\nexec sleep 30\n") << "does not exist";
    QTest::newRow("cannot start") << QByteArray() << "Cannot start";
}

// The scripts exec their last command: a child left behind by the shell
// would hold the test's output open.
void TstAppStartup::simulatorFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString program =
        body.isEmpty() ? dir.filePath("missing-sim") : writeScript(dir, "sim", body);

    TSimulatorProcess simulator(program);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!simulator.Start({}, 600));
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY2(simulator.Error().contains(error), qPrintable(simulator.Error()));
    QVERIFY(!simulator.Running());
}

void TstAppStartup::simulatorIsStoppedWithItsOwner()
{
    QTemporaryDir dir;
    // exec: the process started is the one that has to go.
    const QString script = writeScript(dir, "sim", "echo /dev/null\nexec sleep 30\n");
    qint64 pid = 0;
    {
        TSimulatorProcess simulator(script);
        QVERIFY(simulator.Start({}));
        pid = simulator.ProcessId();
        QVERIFY(processAlive(pid));
    }
    QVERIFY(!processAlive(pid));
}

QTEST_MAIN(TstAppStartup)
#include "tst_app_startup.moc"

#include "ZR5Version.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The program as 'cmake --install' lays it out, started from elsewhere: it
// must find everything it reads in the installation and nothing beside it.
class TstInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laidOutAsADesktopProgram_data();
    void laidOutAsADesktopProgram();
    void versionIsTheProjectVersion();
    void startsWithTheTablesOfItsShareFolder();
    void simulatorTakesItsFactoryValuesFromTheShareFolder();
    void commandLineToolReadsAPageFromTheShareFolder();
    void commandLineManualListsTheExitCodesOfItsHelp();
    void desktopFilesPassTheirValidators_data();
    void desktopFilesPassTheirValidators();

private:
    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
    // A run of an installed program in a folder of its own, with the user's
    // settings and data folders inside the scratch folder; searchPath, when
    // given, is its PATH.
    QProcess* start(const QString& program, const QStringList& arguments,
                    const QString& searchPath = QString());

    QTemporaryDir m_scratch;
    QDir m_prefix;
    QDir m_elsewhere;
};

void TstInstall::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_prefix.setPath(m_scratch.filePath("prefix"));
    QVERIFY(QDir().mkpath(m_scratch.filePath("elsewhere")));
    m_elsewhere.setPath(m_scratch.filePath("elsewhere"));

    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(ZR5_CMAKE),
                {"--install", QStringLiteral(ZR5_BUILD_DIR), "--prefix", m_prefix.path()});
    QVERIFY(cmake.waitForFinished(120000));
    QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0,
             cmake.readAll().constData());
}

void TstInstall::laidOutAsADesktopProgram_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << "bin/zr5remote" << true;
    QTest::newRow("simulator") << "bin/zr5-board-sim" << true;
    QTest::newRow("command-line tool") << "bin/zr5ctl" << true;
    for (const char* name :
         {"zr5_organ_defaults.csv", "zr5_rotary_defaults.csv", "zr5_midi_cc_defaults.csv",
          "zr5_buttons.csv", "zr5_dropdown_menus.csv", "zr5_upper_presets.csv",
          "zr5_lower_presets.csv", "zr5sim_firmware_3.81.hex", "zr5sim_firmware_3.81.eep"})
        QTest::newRow(name) << QStringLiteral("share/zr5remote/") + name << false;
    QTest::newRow("desktop entry") << "share/applications/org.brackwell.ZR5Remote.desktop" << false;
    QTest::newRow("icon") << "share/icons/hicolor/scalable/apps/zr5remote.svg" << false;
    QTest::newRow("metainfo") << "share/metainfo/org.brackwell.ZR5Remote.metainfo.xml" << false;
    QTest::newRow("manual") << "share/man/man1/zr5remote.1" << false;
    QTest::newRow("simulator manual") << "share/man/man1/zr5-board-sim.1" << false;
    QTest::newRow("command-line manual") << "share/man/man1/zr5ctl.1" << false;
}

void TstInstall::laidOutAsADesktopProgram()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
    QCOMPARE(file.isExecutable(), executable);
}

QProcess* TstInstall::start(const QString& program, const QStringList& arguments,
                            const QString& searchPath)
{
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", m_scratch.filePath("home"));
    env.insert("XDG_CONFIG_HOME", m_scratch.filePath("home/.config"));
    env.insert("XDG_DATA_HOME", m_scratch.filePath("home/.local/share"));
    env.insert("XDG_STATE_HOME", m_scratch.filePath("home/.local/state"));
    if (!searchPath.isEmpty())
        env.insert("PATH", searchPath);
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(m_elsewhere.path());
    process->start(installed(program), arguments);
    return process;
}

void TstInstall::versionIsTheProjectVersion()
{
    QProcess* program = start("bin/zr5remote", {"--version"});
    QVERIFY(program->waitForFinished(30000));
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(program->readAllStandardOutput()),
             QStringLiteral("zr5remote " ZR5_VERSION "\n"));
    const QString manual = [&] {
        QFile file(installed("share/man/man1/zr5remote.1"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    QVERIFY(manual.contains(QStringLiteral("\"ZR5 Remote " ZR5_VERSION "\"")));
}

void TstInstall::commandLineManualListsTheExitCodesOfItsHelp()
{
    QProcess* tool = start("bin/zr5ctl", {"--help"});
    QVERIFY(tool->waitForFinished(30000));
    const QString help = QString::fromLocal8Bit(tool->readAllStandardOutput());
    const qsizetype section = help.indexOf(QStringLiteral("Exit codes:"));
    QVERIFY(section >= 0);
    QFile file(installed("share/man/man1/zr5ctl.1"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(file.readAll());
    // Scripts rely on the numbers: the manual must say what --help says.
    static const QRegularExpression codeLine(QStringLiteral("^  (\\d+)  (.+)$"),
                                             QRegularExpression::MultilineOption);
    int codes = 0;
    for (auto it = codeLine.globalMatch(help.mid(section)); it.hasNext(); ++codes) {
        const QRegularExpressionMatch line = it.next();
        const QString entry = QStringLiteral(".B %1\n%2\n").arg(line.captured(1), line.captured(2));
        QVERIFY2(manual.contains(entry), qPrintable(entry));
    }
    QVERIFY(codes >= 8);
}

void TstInstall::startsWithTheTablesOfItsShareFolder()
{
    // The tool is on the PATH as it is for an installed program; a folder of
    // the scratch folder stands in for it, so the start is complete.
    const QString tools = m_scratch.filePath("tools");
    QVERIFY(QDir().mkpath(tools));
    QFile tool(tools + "/avrdude");
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\nexit 0\n");
    tool.close();
    QVERIFY(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner));

    const QStringList programFolder = QDir(installed("bin")).entryList(QDir::AllEntries);
    QProcess* program = start("bin/zr5remote", {"--quit-after-start"}, tools);
    QVERIFY(program->waitForFinished(60000));
    const QString console = QString::fromLocal8Bit(program->readAllStandardOutput());
    QVERIFY2(program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0,
             qPrintable(console + program->readAllStandardError()));
    for (const char* line :
         {"Welcome to ZR5 Remote!", "Using Organ Param file: zr5_organ_defaults.csv",
          "Using Rotary Param file: zr5_rotary_defaults.csv",
          "Using MIDI CC file: zr5_midi_cc_defaults.csv",
          "Using Upper Presets file: zr5_upper_presets.csv",
          "Using Lower Presets file: zr5_lower_presets.csv"})
        QVERIFY2(console.contains(QLatin1String(line)), qPrintable(console));
    QVERIFY2(!console.contains("##### Error"), qPrintable(console));
    // Nothing was written beside the program or where it was started.
    QCOMPARE(m_elsewhere.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(installed("bin")).entryList(QDir::AllEntries), programFolder);
    // The settings went to the user's folder, naming the share folder's tables.
    QFile settings(m_scratch.filePath("home/.config/Brackwell/ZR5remote.conf"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains(
        QDir(installed("share/zr5remote")).canonicalPath().toUtf8() + "/zr5_organ_defaults.csv"));
}

void TstInstall::simulatorTakesItsFactoryValuesFromTheShareFolder()
{
    QProcess* sim = start("bin/zr5-board-sim", {});
    QVERIFY(sim->waitForStarted());
    // The factory values are read before the terminal is named, so any
    // complaint about them is on standard error by the time the path is out.
    while (!sim->canReadLine())
        QVERIFY(sim->waitForReadyRead(30000));
    const QString port = QString::fromLocal8Bit(sim->readLine()).trimmed();
    QVERIFY(port.startsWith("/dev/"));
    const QByteArray complaints = sim->readAllStandardError();
    sim->terminate();
    QVERIFY(sim->waitForFinished(10000));
    QVERIFY2(complaints.isEmpty(), complaints.constData());
}

void TstInstall::commandLineToolReadsAPageFromTheShareFolder()
{
    const QString out = m_elsewhere.filePath("organ.csv");
    QProcess* tool = start("bin/zr5ctl", {"--simulate", "get", "organ", "-o", out});
    QVERIFY(tool->waitForFinished(60000));
    QVERIFY2(tool->exitStatus() == QProcess::NormalExit && tool->exitCode() == 0,
             tool->readAllStandardError().constData());
    QFile page(out);
    QVERIFY(page.open(QIODevice::ReadOnly));
    // A header and the organ table's rows, each with the simulated board's value.
    const QList<QByteArray> rows = page.readAll().split('\n');
    QVERIFY2(rows.size() > 100, QByteArray::number(rows.size()).constData());
    page.close();
    QVERIFY(QFile::remove(out));
}

void TstInstall::desktopFilesPassTheirValidators_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry")
        << "desktop-file-validate"
        << QStringList{installed("share/applications/org.brackwell.ZR5Remote.desktop")};
    QTest::newRow("metainfo")
        << "appstreamcli"
        << QStringList{"validate", "--no-net",
                       installed("share/metainfo/org.brackwell.ZR5Remote.metainfo.xml")};
}

void TstInstall::desktopFilesPassTheirValidators()
{
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    const QString program = QStandardPaths::findExecutable(validator);
    if (program.isEmpty())
        QSKIP("validator not installed");
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(program, arguments);
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             check.readAll().constData());
}

QTEST_GUILESS_MAIN(TstInstall)
#include "tst_install.moc"

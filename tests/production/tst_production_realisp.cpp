#include "BoardEngine.h"
#include "FakeProductionSteps.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "SimFirmwareImage.h"
#include "TDiamexPort.h"
#include "TExternalTool.h"
#include "TOperationGuard.h"
#include "TPageModel.h"
#include "TProduction.h"
#include "TSimulatorProcess.h"
#include "TZR5Record.h"
#include "TestLink.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString kFirmware = QStringLiteral("ZR5mk3_std_b.hex");
const QStringList kOtherFiles{"fpga_24061201.bit", "dsp_rev.bin",       "zr_midi.dat",
                              "fir_coeff.dat",     "taper_levels1.dat", "taper_levels2.dat",
                              "taper_levels3.dat", "taper_levels4.dat"};
const QString kSuccessBox = QStringLiteral(
    "Operation succesfull. \rRemove jumpers JP5, JP7 and JP8.\rDisconnect ISP programming cable "
    "from PL1. ");

// The window's steps as recorded, but the programming tool really runs:
// the installed avrdude, with the "COM" port of the command lines mapped
// to a device as the program does on this platform.
class RealToolSteps : public FakeProductionSteps
{
public:
    RealToolSteps(RecordingHost& host, TZr5Com& com, const QString& avrdude)
        : FakeProductionSteps(host, com), m_tool(host)
    {
        m_tool.SetPortMap([](const QString& port) { return TDiamexPort::DeviceName(port); });
        m_tool.SetFallbackProgram(avrdude);
    }

    TToolResult RunExternalTool(const QString& programPath, const QString& parameters,
                                bool hidden) override
    {
        toolRuns.append({programPath, parameters, hidden});
        return m_tool.RunExternalTool(programPath, parameters, hidden);
    }

private:
    TExternalTool m_tool;
};
} // namespace

// The production run with the real avrdude programming the simulator's ISP
// programmer; the board's side after the ISP stage is recorded only (the
// other production tests drive it). Each row is a CTest entry of its own.
class TstProductionRealIsp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void productionRun_data();
    void productionRun();

private:
    QString m_avrdude;
};

void TstProductionRealIsp::initTestCase()
{
    m_avrdude = QStandardPaths::findExecutable(QStringLiteral("avrdude"));
    if (m_avrdude.isEmpty())
        QSKIP("avrdude is not installed (scripts/test installs it)");
}

void TstProductionRealIsp::productionRun_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("toolRuns");
    // The console line the run ends its ISP stage with; empty: success.
    QTest::addColumn<QString>("errorLine");
    QTest::newRow("programmed") << "none" << 3 << QString();
    QTest::newRow("no target") << "no-target" << 1
                               << "##### Error: AVRdude device. Is CONF_DIS JP5 set?";
    // avrdude's text for a wrong chip holds none of the three log words:
    // only its exit code stops the run before fuses are written.
    QTest::newRow("wrong signature")
        << "wrong-signature" << 1 << "##### Error: AVRdude ended with exit code 1";
    QTest::newRow("verify error") << "verify-error" << 3
                                  << "##### Error: AVRdude ended with exit code 1";
}

void TstProductionRealIsp::productionRun()
{
    QFETCH(QString, fault);
    QFETCH(int, toolRuns);
    QFETCH(QString, errorLine);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir work(dir.path());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

    QString error;
    QVERIFY2(SimFirmwareImage::writePair(work.filePath(kFirmware), "ZR5 Firmware 3.81 (ISP)",
                                         {{430, 2}, {477, 3}}, &error),
             qPrintable(error));
    for (const QString& name : kOtherFiles) {
        QFile file(work.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    const QString isp = work.filePath(QStringLiteral("diamex"));
    TSimulatorProcess sim(QStringLiteral(ZR5_BOARD_SIM));
    QVERIFY2(sim.Start({"--isp-link", isp, "--isp-fault", fault}), qPrintable(sim.Error()));

    TestLink link(std::make_shared<SimBoardBackend>(std::make_shared<BoardEngine>()));
    RealToolSteps steps(link.host, *link.com, m_avrdude);
    ScriptedPrompter prompter;
    RecordingSound sound;
    TPageModel pages;
    TZR5Record record;
    record.Device = 0;
    record.ComPort = 3;
    TOperationGuard guard;
    TProduction production(*link.com, record, pages, link.host, prompter, sound, steps,
                           work.filePath(QStringLiteral("avrdude")), guard);

    // The operator types the programmer's device where a COM number would go.
    production.ProdProgClick(kFirmware, isp);

    const QString console = link.host.lines.join('\n');
    QCOMPARE(steps.toolRuns.size(), toolRuns);
    QVERIFY2(steps.toolRuns.first().parameters.contains(" -P COM" + isp + " -n -q -l"),
             qPrintable(steps.toolRuns.first().parameters));
    if (!errorLine.isEmpty()) {
        QVERIFY2(console.contains(errorLine), qPrintable(console));
        QVERIFY2(!console.contains("Done."), qPrintable(console));
        QVERIFY(prompter.messages.isEmpty() || prompter.messages.last().text != kSuccessBox);
        return;
    }
    QVERIFY2(!prompter.messages.isEmpty() && prompter.messages.last().text == kSuccessBox,
             qPrintable(console));
    QVERIFY2(console.contains("Done."), qPrintable(console));

    // The chip holds what the run wrote, seen by a session of its own.
    QProcess check;
    check.setWorkingDirectory(work.path());
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(m_avrdude, {"-pm644p", "-cstk500v2", "-P", isp, "-U", "flash:v:" + kFirmware + ":i",
                            "-U", "eeprom:v:ZR5mk3_std_b.eep:i", "-U", "lfuse:v:0xf7:m", "-U",
                            "hfuse:v:0xd2:m", "-U", "efuse:v:0xfc:m", "-U", "lock:v:0xef:m"});
    QVERIFY(check.waitForFinished(60'000));
    const QString checked = QString::fromLocal8Bit(check.readAll());
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             qPrintable(checked));
    QVERIFY2(checked.contains("bytes of flash verified") &&
                 checked.contains("bytes of eeprom verified"),
             qPrintable(checked));
}

QTEST_GUILESS_MAIN(TstProductionRealIsp)
#include "tst_production_realisp.moc"

#include "BoardEngine.h"
#include "FakeProductionSteps.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "SimFirmwareImage.h"
#include "TOperationGuard.h"
#include "TPageModel.h"
#include "TProduction.h"
#include "TProductionTool.h"
#include "TSimulatorProcess.h"
#include "TZR5Record.h"
#include "TestLink.h"

#include <QDir>
#include <QFile>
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

// The window's steps as recorded, but the programming tool really runs: the
// program's own tool runner, with the installed avrdude found on the search
// path and the "COM" port of the command lines mapped as on this platform.
class RealToolSteps : public FakeProductionSteps
{
public:
    RealToolSteps(RecordingHost& host, TZr5Com& com, const QString& programPath,
                  const QString& avrdude)
        : FakeProductionSteps(host, com), m_tool(host, programPath, [avrdude] { return avrdude; })
    {
    }

    bool ProgrammingToolFound() const override { return m_tool.ProgrammingToolFound(); }
    TToolResult RunExternalTool(const QString& programPath, const QString& parameters,
                                bool hidden) override
    {
        toolRuns.append({programPath, parameters, hidden});
        return m_tool.RunExternalTool(programPath, parameters, hidden);
    }

private:
    TProductionTool m_tool;
};
} // namespace

// The production run with the real avrdude against the simulator's ISP
// programmer when the programming goes wrong: each fault stops the run at the
// ISP stage with its line (the run that goes through, in the window:
// tst_app_production_realisp). The board's side is recorded only. Each row is
// a CTest entry of its own.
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
    // The console line the run ends its ISP stage with.
    QTest::addColumn<QString>("errorLine");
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
    const QString programPath = work.filePath(QStringLiteral("avrdude"));
    RealToolSteps steps(link.host, *link.com, programPath, m_avrdude);
    ScriptedPrompter prompter;
    RecordingSound sound;
    TPageModel pages;
    TZR5Record record;
    record.Device = 0;
    record.ComPort = 3;
    TOperationGuard guard;
    TProduction production(*link.com, record, pages, link.host, prompter, sound, steps, steps,
                           steps, programPath, guard);

    // The operator types the programmer's device where a COM number would go.
    production.ProdProgClick(kFirmware, isp);

    const QString console = link.host.lines.join('\n');
    QCOMPARE(steps.toolRuns.size(), toolRuns);
    QVERIFY2(steps.toolRuns.first().parameters.contains(" -P COM" + isp + " -n -q -l"),
             qPrintable(steps.toolRuns.first().parameters));
    QVERIFY2(console.contains(errorLine), qPrintable(console));
    QVERIFY2(!console.contains("Done."), qPrintable(console));
    for (const ScriptedPrompter::Message& message : prompter.messages)
        QVERIFY(message.text != kSuccessBox);
}

QTEST_GUILESS_MAIN(TstProductionRealIsp)
#include "tst_production_realisp.moc"

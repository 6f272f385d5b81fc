#include "BoardEngine.h"
#include "BoardWindow.h"
#include "EveryPage.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimDataFlash.h"
#include "SimFirmwareImage.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TProduction.h"
#include "TSession.h"
#include "TSimulatorProcess.h"
#include "TestBoard.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

namespace {
const QString kSuccessBox = QStringLiteral(
    "Operation succesfull. \rRemove jumpers JP5, JP7 and JP8.\rDisconnect ISP programming cable "
    "from PL1. ");
const char* const kFileSet[] = {"zr_midi.dat",       "dsp_rev.bin",       "taper_levels1.dat",
                                "taper_levels2.dat", "taper_levels3.dat", "taper_levels4.dat",
                                "fir_coeff.dat"};
} // namespace

// "Production Prgrm" in the real main window from start to end: the
// installed avrdude programs the simulator program's ISP programmer, then
// the run goes on through the cable with the in-process simulated board.
class TstAppProductionRealIsp : public QObject
{
    Q_OBJECT

private slots:
    void productionRunWithTheRealTool();
};

void TstAppProductionRealIsp::productionRunWithTheRealTool()
{
    const QString avrdude = QStandardPaths::findExecutable(QStringLiteral("avrdude"));
    if (avrdude.isEmpty())
        QSKIP("avrdude is not installed (scripts/test installs it)");

    TestBoard board;
    QVERIFY(board.dir.isValid());
    // Firmware that keeps factory defaults in the DataFlash.
    board.engine().options().firmwareVersion = 3.81;
    board.engine().options().firmwareText = QStringLiteral("ZR5 Firmware 3.81");
    const QDir work(board.dir.path());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

    // The installed tool beside the program, without a configuration there:
    // its own applies.
    QVERIFY(QFile::link(avrdude, work.filePath(QStringLiteral("avrdude"))));
    const QString firmware = QStringLiteral("ZR5mk3_expander_b.hex");
    QString error;
    QVERIFY2(SimFirmwareImage::writePair(work.filePath(firmware), "ZR5 Firmware 3.81 (ISP)",
                                         {{430, 2}}, &error),
             qPrintable(error));
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(work.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("fpga_24070101.bit", "FPGA#24070101 " + QByteArray(250, 'c'));
    for (const char* name : kFileSet)
        write(name, QByteArray(name) + QByteArray(300, '.'));

    const QString isp = work.filePath(QStringLiteral("diamex"));
    TSimulatorProcess programmer(QStringLiteral(ZR5_BOARD_SIM));
    QVERIFY2(programmer.Start({"--isp-link", isp}), qPrintable(programmer.Error()));

    ScriptedPrompter prompter;
    RecordingSound sound;
    // The production log of this run only.
    const QString productionDir = work.filePath(QStringLiteral("production"));
    qputenv("ZR5_PRODUCTION_DIR", productionDir.toLocal8Bit());
    const auto restoreLog = qScopeGuard([] { qunsetenv("ZR5_PRODUCTION_DIR"); });
    std::unique_ptr<TSession> session;
    std::unique_ptr<TForm1> form = MakeBoardWindow(session, board.dir, prompter, sound);
    BuildEveryPage(*form);
    // The programmer's terminal typed as its device, where a COM number
    // would name /dev/ttyACM<n>.
    form->findChild<QLineEdit*>("EditDiamex")->setText(isp);
    QCOMPARE(form->findChild<QComboBox*>("dd_FirmwareType")->currentText(), firmware);
    QPushButton* program = form->findChild<QPushButton*>("ProdProg");
    QVERIFY(program->isEnabled());
    program->click();

    const QStringList lines = form->ConsoleBox()->Lines();
    QVERIFY2(!prompter.messages.isEmpty() && prompter.messages.last().text == kSuccessBox,
             qPrintable(lines.join('\n')));
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{"", "Done.", ""}));
    QVERIFY2(lines.filter("##### Error").isEmpty(), qPrintable(lines.join('\n')));
    QVERIFY(board.engine().dataFlash().fpgaVersion(QString()) == QString("24070101"));
    QVERIFY(board.engine().factoryDefaultsSaved());

    // The production log holds the board's line: passed, no errors counted,
    // and the path of the tool output the real tool wrote.
    QFile log(QDir(productionDir).filePath(QStringLiteral("production-log.csv")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> logLines = log.readAll().trimmed().split('\n');
    QCOMPARE(logLines.size(), 2);
    const QList<QByteArray> fields = logLines[1].split(',');
    QCOMPARE(fields.size(), 10);
    QCOMPARE(fields[6], QByteArray("PASS"));
    QCOMPARE(fields[7], QByteArray());
    QVERIFY2(QFile::exists(QString::fromUtf8(fields[9])), fields[9].constData());

    // The controller holds what the tool wrote, seen by a session of its own.
    QProcess check;
    check.setWorkingDirectory(work.path());
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(avrdude, {"-pm644p", "-cstk500v2", "-P", isp, "-U", "flash:v:" + firmware + ":i",
                          "-U", "eeprom:v:ZR5mk3_expander_b.eep:i", "-U", "hfuse:v:0xd2:m", "-U",
                          "lock:v:0xef:m"});
    QVERIFY(check.waitForFinished(60'000));
    const QString checked = QString::fromLocal8Bit(check.readAll());
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             qPrintable(checked));
}

QTEST_MAIN(TstAppProductionRealIsp)
#include "tst_app_production_realisp.moc"

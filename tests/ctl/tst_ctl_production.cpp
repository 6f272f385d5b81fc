/*
 * Tests zr5ctl's production, fuses and finalize commands by running TCtlProgram in-process against
 * a simulated board, with a copied test executable acting as the programming tool. init gives each
 * test a fresh board folder holding the firmware, FPGA and data files, and sets the environment
 * variables that pick the tool's outcome and the file where it records its arguments. run puts
 * fixed options ahead of each test's own arguments, captures standard output and keeps the JSON
 * line whose event is "result". The tests then check the exit code, that result object, the CSV
 * production log read by logLines, and the board engine's state.
 */
#include "BoardEngine.h"
#include "D2xxLibrary.h"
#include "HookClock.h"
#include "SimBoardBackend.h"
#include "TCtlProgram.h"
#include "TCtlSignals.h"
#include "TestBoard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// One finished run: code stays -1 until Run returns, and result stays empty if no "result" event
// was printed.
struct Run
{
    int code = -1;
    QJsonObject result;
    QByteArray out;
};

// Data files that init writes; each is 300 bytes of the name's fourth character, e.g.
// "zr_midi.dat" is filled with 'm'.
const char* const kFileSet[] = {"zr_midi.dat",       "dsp_rev.bin",       "taper_levels1.dat",
                                "taper_levels2.dat", "taper_levels3.dat", "taper_levels4.dat",
                                "fir_coeff.dat"};
} // namespace

// zr5ctl's production commands in-process over the simulated board on
// simulated time, with the test programmer as the programming tool.
class tst_ctl_production : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void productionRunEndsInItsLogLine_data();
    void productionRunEndsInItsLogLine();
    void boardFaultEndsTheRunWithItsExitCode_data();
    void boardFaultEndsTheRunWithItsExitCode();
    void relativePathsAreTheCallersNotTheFilesFolders();
    void boardNotInTheProductionLogIsNoSuccess();
    void severalCablesWithoutPortAreRefusedFirst_data();
    void severalCablesWithoutPortAreRefusedFirst();
    void fuseRepairRunsTheToolWithItsOwnLog();
    void finalizeStoresTheOrganSettingsAndTheDefaults();
    void cablePulledDuringTheIdentificationIsNoAnswer_data();
    void cablePulledDuringTheIdentificationIsNoAnswer();

private:
    // terminal: what the operator types, none without one.
    Run run(const QStringList& arguments, const QByteArray& terminal = {});
    // Every fixture and output path resolves inside the board's folder, so the tests never touch
    // the real working directory.
    QString path(const QString& name) const { return m_board->dir.filePath(name); }
    void writeFile(const QString& name, const QByteArray& content) const;
    QList<QByteArray> logLines() const;

    std::unique_ptr<TestBoard> m_board;
    QString m_previousDir;
};

void tst_ctl_production::init()
{
    TCtlSignals::Reset();
    m_board = std::make_unique<TestBoard>();
    m_previousDir = QDir::currentPath();
    writeFile("fpga_24070101.bit", "FPGA#24070101");
    writeFile("ZR5mk3_expander_b.hex", ":00000001FF\n");
    writeFile("ZR5mk3_expander_b.eep", ":00000001FF\n");
    for (const char* name : kFileSet)
        writeFile(name, QByteArray(300, name[3]));
    writeFile("avrdude.conf", "# test configuration\n");
    // QFile::copy fails if the target exists, so this relies on each test getting a new board
    // folder.
    QVERIFY(QFile::copy(ZR5_TEST_AVRDUDE, path("avrdude")));
    // The owner execute bit is added so the program can start the copy as its tool.
    QVERIFY(QFile::setPermissions(path("avrdude"),
                                  QFile::permissions(path("avrdude")) | QFile::ExeOwner));
    // The default outcome is a passing tool run; data-driven rows override it before calling run.
    qputenv("ZR5_TEST_AVRDUDE_LOG", "success");
    // The tool records its arguments here, so the file's absence shows the tool never started.
    qputenv("ZR5_TEST_AVRDUDE_ARGS", path("tool-calls.txt").toLocal8Bit());
}

void tst_ctl_production::cleanup()
{
    // Restored before the board is released, since relativePathsAreTheCallersNotTheFilesFolders
    // moves into a folder inside it.
    QDir::setCurrent(m_previousDir);
    m_board.reset();
    qunsetenv("ZR5_TEST_AVRDUDE_LOG");
    qunsetenv("ZR5_TEST_AVRDUDE_ARGS");
}

void tst_ctl_production::writeFile(const QString& name, const QByteArray& content) const
{
    QFile file(path(name));
    // A fixture that cannot be written invalidates every check, so the whole test run stops.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

Run tst_ctl_production::run(const QStringList& arguments, const QByteArray& terminal)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // QBuffer needs a non-const array, so the typed input is copied.
    QByteArray typed = terminal;
    QBuffer input(&typed);
    input.open(QIODevice::ReadOnly);
    // With no terminal the input device is null and prompts cannot be answered; the "jumper box
    // unanswered" row depends on this.
    TCtlProgram program(out, err, terminal.isEmpty() ? nullptr : &input,
                        QStringLiteral(ZR5_DATA_DIR));
    program.UseInstalledDevices();
    Run result;
    // The test's arguments come after the fixed options, so a repeated --tool or --production-dir
    // given by a test is the one that takes effect.
    result.code =
        program.Run(QStringList{"zr5ctl", "--json", "--files", m_board->dir.path(), "--tool",
                                path("avrdude"), "--production-dir", path("production")} +
                    arguments);
    result.out = out.data();
    // Lines that are not JSON parse to an empty object and are skipped; if several result events
    // appear, the last one is kept.
    for (const QByteArray& line : result.out.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value("event").toString() == "result")
            result.result = object;
    }
    return result;
}

// Returns an empty list when the log cannot be opened, which includes the case where a directory
// sits in its place.
QList<QByteArray> tst_ctl_production::logLines() const
{
    QFile file(path("production/production-log.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // trimmed drops the final newline, so a header plus one board gives exactly two entries.
    return file.readAll().trimmed().split('\n');
}

void tst_ctl_production::productionRunEndsInItsLogLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("toolLog");
    QTest::addColumn<QString>("missingFile");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("toolRan");

    // --yes answers the confirmations, which the unanswered-jumper row omits.
    const QStringList normal{"production", "--programmer", "0", "--station", "bench 1", "--yes"};
    QTest::newRow("passes") << normal << QByteArray("success") << QString() << 0 << "" << true;
    // The "ser_open" tool log makes the tool fail: the tool did run, and the exit code is 6.
    QTest::newRow("programmer port wrong")
        << normal << QByteArray("ser_open") << QString() << 6 << "" << true;
    // With a data file removed the run stops with exit 3 and FileErr=1 before the tool starts.
    QTest::newRow("file missing") << normal << QByteArray("success") << "fir_coeff.dat" << 3
                                  << "FileErr=1" << false;
    // Nobody can confirm that the jumpers are set: the run stops there.
    QTest::newRow("jumper box unanswered")
        << QStringList{"production", "--programmer", "0", "--station", "bench 1"}
        << QByteArray("success") << QString() << 7 << "" << false;
}

void tst_ctl_production::productionRunEndsInItsLogLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, toolLog);
    QFETCH(QString, missingFile);
    QFETCH(int, exitCode);
    QFETCH(QString, errors);
    QFETCH(bool, toolRan);
    // Set before run so the tool started during the run sees this row's outcome.
    qputenv("ZR5_TEST_AVRDUDE_LOG", toolLog);
    if (!missingFile.isEmpty())
        QVERIFY(QFile::remove(path(missingFile)));

    const Run result = run(arguments);

    QCOMPARE(result.code, exitCode);
    const bool passed = exitCode == 0;
    QCOMPARE(result.result.value("result").toString(), passed ? "PASS" : "FAIL");

    // One line for the board, after the header, and the same in the result.
    const QList<QByteArray> lines = logLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QByteArray("time,station,programmer,serial,firmware,fpga,result,errors,"
                                  "duration_s,tool_output"));
    const QList<QByteArray> fields = lines[1].split(',');
    QCOMPARE(fields.size(), 10);
    QCOMPARE(fields[1], QByteArray("bench 1"));
    QCOMPARE(fields[2], QByteArray("0"));
    // Only a passing board records its serial 1234; failed runs write 0.
    QCOMPARE(fields[3], passed ? QByteArray("1234") : QByteArray("0"));
    QCOMPARE(fields[6], passed ? QByteArray("PASS") : QByteArray("FAIL"));
    QCOMPARE(QString::fromUtf8(fields[7]), errors);
    const QString toolOutput = QString::fromUtf8(fields[9]);
    QCOMPARE(result.result.value("toolOutput").toString(), toolOutput);
    if (toolRan) {
        // The tool's log is this run's own.
        QVERIFY(QFileInfo::exists(toolOutput));
        QVERIFY(toolOutput.startsWith(path("production/runs/")));
        // No avrdude.log appears in the files folder, so the tool did not write its log there.
        QVERIFY(!QFileInfo::exists(path("avrdude.log")));
    } else {
        QVERIFY(toolOutput.isEmpty());
    }
}

void tst_ctl_production::boardFaultEndsTheRunWithItsExitCode_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("dspFails");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorsField");
    // What the operator types at the terminal; none: --yes.
    QTest::addColumn<QByteArray>("terminal");
    // Nobody cancelled: a board that never answers after programming is a
    // board not answering.
    QTest::newRow("board silent after programming") << true << false << 4 << "" << QByteArray();
    // With --yes nobody is there to set the jumpers: a retry would fail the
    // same way for ever, so the run goes on without the reverb program.
    QTest::newRow("reverb copy fails") << false << true << 5 << "FlashErr=1" << QByteArray();
    // Both jumper boxes confirmed, then no retry: going on is no refusal.
    QTest::newRow("reverb copy fails, the operator goes on")
        << false << true << 5 << "FlashErr=1" << QByteArray("\n\nn\n");
}

void tst_ctl_production::boardFaultEndsTheRunWithItsExitCode()
{
    QFETCH(bool, silent);
    QFETCH(bool, dspFails);
    QFETCH(int, exitCode);
    QFETCH(QString, errorsField);
    QFETCH(QByteArray, terminal);
    // The engine's options are changed before run so that the fault occurs during this run.
    BoardOptions& options = m_board->engine().options();
    if (silent)
        options.fault = BoardOptions::Fault::Silent;
    options.dspFails = dspFails;

    QStringList arguments{"production", "--programmer", "0"};
    if (terminal.isEmpty())
        arguments << "--yes";
    const Run result = run(arguments, terminal);

    QCOMPARE(result.code, exitCode);
    QCOMPARE(result.result.value("result").toString(), QString("FAIL"));
    const QString reason = result.result.value("reason").toString();
    // "ancel" matches both "Cancel" and "cancel".
    QVERIFY2(!reason.contains("ancel") && !reason.contains("refused"), qPrintable(reason));
    const QList<QByteArray> lines = logLines();
    QCOMPARE(lines.size(), 2);
    // value(7) yields an empty array on a short row instead of failing.
    QCOMPARE(QString::fromUtf8(lines[1].split(',').value(7)), errorsField);
}

void tst_ctl_production::relativePathsAreTheCallersNotTheFilesFolders()
{
    // Typed in a folder of the caller's; the production files lie elsewhere.
    QVERIFY(QDir(m_board->dir.path()).mkdir("caller"));
    // The current directory is changed only for this test; cleanup restores it.
    QVERIFY(QDir::setCurrent(path("caller")));

    const Run result = run({"production", "--programmer", "0", "--yes", "--tool", "../avrdude",
                            "--production-dir", "records"});

    QCOMPARE(result.code, 0);
    // Both relative paths resolved against the caller's folder: the log lies under caller/records,
    // and no records folder appears beside the files.
    QVERIFY(QFileInfo::exists(path("caller/records/production-log.csv")));
    QVERIFY(!QFileInfo::exists(path("records")));
}

void tst_ctl_production::boardNotInTheProductionLogIsNoSuccess()
{
    // The log's place is taken: the board's line cannot be appended.
    QVERIFY(QDir().mkpath(path("production/production-log.csv")));

    const Run result = run({"production", "--programmer", "0", "--yes"});

    QCOMPARE(result.code, 3);
    // The board itself passed; only its record is missing.
    QCOMPARE(result.result.value("result").toString(), QString("PASS"));
    QVERIFY(result.result.value("reason").toString().contains("production-log.csv"));
}

void tst_ctl_production::severalCablesWithoutPortAreRefusedFirst_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("production") << QStringList{"production", "--programmer", "0", "--yes"};
    QTest::newRow("finalize") << QStringList{"finalize"};
}

void tst_ctl_production::severalCablesWithoutPortAreRefusedFirst()
{
    QFETCH(QStringList, arguments);
    // A second board's cable beside the first.
    D2xxLibrary::instance().addBackend(
        std::make_shared<SimBoardBackend>(std::make_shared<BoardEngine>()));

    const Run result = run(arguments);

    QCOMPARE(result.code, 2);
    QVERIFY(result.result.value("reason").toString().contains("--port"));
    // Guessing could program the wrong board: the tool never ran.
    QVERIFY(!QFileInfo::exists(path("tool-calls.txt")));
    // Nothing was sent to the first board either.
    QVERIFY(m_board->sentLines().isEmpty());
}

void tst_ctl_production::fuseRepairRunsTheToolWithItsOwnLog()
{
    const Run result = run({"fuses", "--programmer", "3"});

    QCOMPARE(result.code, 0);
    QVERIFY(result.out.contains("avrdude done.  Thank you."));
    QFile calls(path("tool-calls.txt"));
    QVERIFY(calls.open(QIODevice::ReadOnly));
    // The recorded arguments are tab-separated; the last one is the tool's log path under
    // production/runs.
    const QList<QByteArray> arguments = calls.readAll().trimmed().split('\t');
    QVERIFY(arguments.contains("lfuse:w:0xf7:m"));
    QVERIFY(arguments.contains("lock:w:0xef:m"));
    QVERIFY(arguments.last().startsWith(path("production/runs/").toUtf8()));
    // A repair programs no board: nothing in the production log.
    QVERIFY(logLines().isEmpty());

    // With the "none" tool log the repair fails with exit 6, and without --programmer it is
    // refused with exit 2.
    qputenv("ZR5_TEST_AVRDUDE_LOG", "none");
    QCOMPARE(run({"fuses", "--programmer", "3"}).code, 6);
    QCOMPARE(run({"fuses"}).code, 2);
}

void tst_ctl_production::finalizeStoresTheOrganSettingsAndTheDefaults()
{
    BoardEngine& board = m_board->engine();
    // The firmware version and text are set before the run so that identification reports them.
    board.options().firmwareVersion = 3.81;
    board.options().firmwareText = QStringLiteral("ZR5 Firmware 3.81");
    // 477 and 492 are set before the run; 481 is not touched, yet all three must end up
    // non-volatile, and 477 must keep its value 2.
    board.setValue(477, 2, false);
    board.setValue(492, 1, false);

    const Run result = run({"finalize"});

    QCOMPARE(result.code, 0);
    for (const int number : {477, 481, 492})
        QVERIFY2(board.isNonVolatile(number), qPrintable(QString::number(number)));
    QCOMPARE(board.value(477), 2);
    QVERIFY(board.factoryDefaultsSaved());
}

void tst_ctl_production::cablePulledDuringTheIdentificationIsNoAnswer_data()
{
    QTest::addColumn<QStringList>("arguments");
    // What the reason must hold: the run's own summary names the error.
    QTest::addColumn<QString>("reason");
    // The factory save depends on the firmware the identification finds.
    QTest::newRow("finalize") << QStringList{"finalize"} << "Connection to the ZR5 board lost";
    QTest::newRow("production") << QStringList{"production", "--programmer", "0", "--yes"}
                                << "ComErr";
}

// A cable gone while the board is identified is a board not answering, not
// a board that answered wrongly, and nothing is saved for it.
void tst_ctl_production::cablePulledDuringTheIdentificationIsNoAnswer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    HookClock clock;
    // Called on each simulated sleep: once the board has been sent "9998?", the cable is
    // unplugged, which cuts off the identification.
    clock.onSleep = [this] {
        if (m_board->sentLines().contains("9998?"))
            m_board->board->setPlugged(false);
    };

    const Run result = run(arguments);

    // On failure the captured output is printed to show where the run stopped.
    QVERIFY2(result.code == 4, result.out.constData());
    QVERIFY2(result.result.value("reason").toString().contains(reason),
             qPrintable(result.result.value("reason").toString()));
    // Losing the cable must leave the factory defaults unsaved.
    QVERIFY(!m_board->engine().factoryDefaultsSaved());
}

// Runs without a GUI application; the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(tst_ctl_production)
#include "tst_ctl_production.moc"

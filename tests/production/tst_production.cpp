/*
 * Checks the production commands of TProduction against a simulated board behind a TestLink: the
 * full production run, Finalize, "AVR only" and "Repair Fuses". FakeProductionSteps records every
 * window step and tool run. ScriptedPrompter answers and records every message box, and
 * RecordingSound records every sound. init builds a fresh temporary working directory holding
 * every production file and wires all of these into a new TProduction, and cleanup takes them down
 * in reverse order. Each test scripts failures, cancels or answers through the fakes' queues and
 * hooks (onStep, onToolRun, onWait) and calls one command. It then compares the recorded steps,
 * box texts, console lines, error counts and, for logged runs, the CSV line.
 */
#include "BoardEngine.h"
#include "EZr5Error.h"
#include "FakeProductionSteps.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TOperationGuard.h"
#include "TPageModel.h"
#include "TPageTableFile.h"
#include "TProduction.h"
#include "TProductionLog.h"
#include "TZR5Record.h"
#include "TestLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Icon = Prompter::Icon;
using Answer = Prompter::Answer;

namespace {
// Firmware item passed to the runs; it is also in kProductionFiles, so the file check finds it
// unless a test removes it.
const QString kFirmware = QStringLiteral("ZR5mk3_std_b.hex");
// init writes each of these into the working directory; a test removes some to make the run's file
// check fail.
const QStringList kProductionFiles{"fpga_24061201.bit", "ZR5mk3_std_b.hex",  "ZR5mk3_std_b.eep",
                                   "dsp_rev.bin",       "zr_midi.dat",       "fir_coeff.dat",
                                   "taper_levels1.dat", "taper_levels2.dat", "taper_levels3.dat",
                                   "taper_levels4.dat"};

// Exact box texts that boxTexts() is compared against, with "\r" between the box's lines, so any
// change of wording in TProduction must be matched here.
const QString kCablesBox = QStringLiteral(
    "Connect ISP programming cable to PL1\rand FTDI cable to PL26.\rInsert jumper JP9 on mk4 "
    "boards (SWELL).\rInsert jumper JP5 (CONF_DIS) and click OK when done!");
const QString kJumpersBox =
    QStringLiteral("Insert jumpers JP7/JP8 after red LED on ZR5 went off.Click OK when done.\r");
const QString kRetryBox =
    QStringLiteral("Jumpers JP7 and JP8 not inserted. Click OK to retry or Cancel to proceed.");
const QString kSuccessBox = QStringLiteral(
    "Operation succesfull. \rRemove jumpers JP5, JP7 and JP8.\rDisconnect ISP programming cable "
    "from PL1. ");
// Tail of the console after a run that ends well: a blank line, "Done." and another blank line.
const QStringList kDone{"", "Done.", ""};

// The steps of a run that goes through, after the ISP stage and step 7.
const QStringList kBoardSteps{"ReopenAndCheck(true)",  "ShowBoardInfo",      "ProductionFpgaUpdate",
                              "ProductionDspTransfer", "ShowConnectedState", "ReadBoardInfo",
                              "BtnSaveFactoryClick",   "ReadBoardInfo",      "BoardAlive",
                              "ShowConnectedState",    "ShowBoardInfo"};
} // namespace

// The production run, Finalize, "AVR only" and "Repair Fuses" with the
// window's steps recorded and the simulated board behind the line layer.
class TstProduction : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so every test starts from fresh fakes, a fresh board and a
    // directory holding all production files.
    void init();
    // Runs after each test function, also after a failed one.
    void cleanup();

    void missingFilesStopBeforeTheFirstBox_data();
    void missingFilesStopBeforeTheFirstBox();
    void runGoesThroughToTheSuccessBox_data();
    void runGoesThroughToTheSuccessBox();
    void toolFailureStopsAfterTheCableBox();
    void reverbTransferRetries_data();
    void reverbTransferRetries();
    void boardSilentAtTheEndIsNeverASuccess_data();
    void boardSilentAtTheEndIsNeverASuccess();
    void severeFpgaStepEndsTheRun();
    void boardSilentAfterProgrammingStopsAfterTheReverbStep();
    void cancelWhileTheBoardIsAwaitedIsNoSilentBoard();
    void cancelStopsAtTheCheckPoints_data();
    void cancelStopsAtTheCheckPoints();
    void cancelWhileTheToolRunsStopsBeforeTheBoard_data();
    void cancelWhileTheToolRunsStopsBeforeTheBoard();
    void resultBoxByCountedErrors_data();
    void resultBoxByCountedErrors();
    void commandsWhileOneRunsAreIgnored();
    void everyRunAppendsItsBoardsLine_data();
    void everyRunAppendsItsBoardsLine();
    void runEndedByARaisedErrorIsStillLogged();

    void finalizeWritesThreeSettingsAndSavesDefaults_data();
    void finalizeWritesThreeSettingsAndSavesDefaults();
    void finalizeWithABoardGoneSilentIsNotDone();
    void finalizeWithDefaultsNotSavedIsNotDone();
    void finalizeWithoutBoard();

    void avrOnlyLooksAtTheBoardWhateverHappened_data();
    void avrOnlyLooksAtTheBoardWhateverHappened();
    void avrOnlyCancelledDuringItsWait();

    void fuseRepairShowsTheLog_data();
    void fuseRepairShowsTheLog();
    void everyCommandRefusesWhatIsNoPort_data();
    void everyCommandRefusesWhatIsNoPort();

private:
    // Writes one production file into the temporary directory.
    void writeFile(const QString& name);
    // Console lines recorded by the link's host; tests read them and also append lines before a
    // run.
    QStringList& lines() { return m_link->host.lines; }
    TZr5Com& com() { return *m_link->com; }
    // Texts of all boxes shown so far, in the order they were shown.
    QStringList boxTexts() const;

    // Made current by init, so relative paths used by the commands land inside it and vanish with
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Restored in cleanup so the next test does not start inside a deleted directory.
    QString m_previousDir;
    // Shared with the SimBoardBackend; tests set and read parameter values on it directly and
    // check which lines it received.
    std::shared_ptr<BoardEngine> m_board;
    std::unique_ptr<TestLink> m_link;
    // One fake serves as all three step interfaces TProduction takes, so every call lands in the
    // same calls and toolRuns lists.
    std::unique_ptr<FakeProductionSteps> m_steps;
    // Answers are taken from its answers list in order, one per box; messages records text, icon
    // and buttons of each box shown.
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    TPageModel m_pages;
    // Device and ComPort decide whether a run reopens the remembered link or rescans (see
    // runGoesThroughToTheSuccessBox_data).
    TZR5Record m_record;
    // Not rebuilt in init, so whatever state it holds carries over from one test to the next.
    TOperationGuard m_guard;
    // Built last and reset first, since it holds references to the link, steps, record, pages and
    // guard.
    std::unique_ptr<TProduction> m_production;
};

void TstProduction::init()
{
    // A new directory for every test, so files removed or logs written by one test cannot reach
    // the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    // From here on, relative names such as "avrdude.log" in the tool parameters resolve inside the
    // temporary directory.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // A QVERIFY failing inside writeFile returns only from writeFile, so init goes on and the test
    // is still reported as failed.
    for (const QString& name : kProductionFiles)
        writeFile(name);
    m_board = std::make_shared<BoardEngine>();
    m_link = std::make_unique<TestLink>(std::make_shared<SimBoardBackend>(m_board));
    // The steps write their lines to the same host the production writes to and act on the link's
    // com.
    m_steps = std::make_unique<FakeProductionSteps>(m_link->host, *m_link->com);
    // These value members are not recreated like the pointers, so they are reset to defaults to
    // drop answers, messages, sounds and pages left by the previous test.
    m_prompter = ScriptedPrompter();
    m_sound = RecordingSound();
    m_pages = TPageModel();
    m_record = TZR5Record();
    // A remembered device 0 on port 3, so a run from a closed link reconnects with "ReopenLink"
    // rather than a rescan.
    m_record.Device = 0;
    m_record.ComPort = 3;
    // The tool path points into the temporary directory; the fake steps record tool runs instead
    // of starting anything.
    m_production = std::make_unique<TProduction>(com(), m_record, m_pages, m_link->host, m_prompter,
                                                 m_sound, *m_steps, *m_steps, *m_steps,
                                                 m_dir->filePath("avrdude"), m_guard);
}

void TstProduction::cleanup()
{
    // The production goes first because it refers to the steps, link and record; the link goes
    // before the board it drives.
    m_production.reset();
    m_steps.reset();
    m_link.reset();
    m_board.reset();
    // Leaves the temporary directory before it is removed, so the removal does not hit the current
    // directory.
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TstProduction::writeFile(const QString& name)
{
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte of content; the tests only need the file to be there.
    file.write("x");
}

QStringList TstProduction::boxTexts() const
{
    QStringList texts;
    for (const ScriptedPrompter::Message& message : m_prompter.messages)
        texts << message.text;
    return texts;
}

void TstProduction::missingFilesStopBeforeTheFirstBox_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<int>("counted");
    // Two counted files missing still count one error, while each missing file gets its own error
    // line in the test.
    QTest::newRow("counted") << QStringList{"zr_midi.dat", "dsp_rev.bin"} << 1;
    // Also a file whose absence is not counted stops the run.
    QTest::newRow("not counted") << QStringList{"taper_levels1.dat"} << 0;
}

// A missing file ends the run before any box, tool run or board step.
void TstProduction::missingFilesStopBeforeTheFirstBox()
{
    QFETCH(QStringList, missing);
    QFETCH(int, counted);
    for (const QString& name : missing)
        QVERIFY(QFile::remove(m_dir->filePath(name)));
    lines() << "before the run";
    // Raised before the run to show that the run clears the cancel flag at its start.
    m_link->host.cancelFlag = 1;

    // "0" is the port text the run hands on as the programmer's port.
    m_production->ProdProgClick(kFirmware, "0");

    QCOMPARE(m_link->host.cancelFlag, 0);
    // The line added before the run is gone, so the run's ClearConsole emptied the console first.
    QCOMPARE(lines().first(), QString("Programming AVR controller by ISP..."));
    // The header, one error line per missing file and two further lines: for two missing files
    // that is 5 lines.
    QCOMPARE(lines().size(), 3 + missing.size());
    for (const QString& name : missing)
        QVERIFY(lines().contains("##### Error: Missing file " + name));
    QVERIFY(m_prompter.messages.isEmpty());
    QVERIFY(m_steps->toolRuns.isEmpty());
    QCOMPARE(m_steps->calls, QStringList{"ClearConsole"});
    // The record of the check stays for the operator to see.
    QCOMPARE(com().ErrorCount(), counted);
}

void TstProduction::runGoesThroughToTheSuccessBox_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("comPort");
    QTest::addColumn<QStringList>("connectSteps");
    // Remembered device and port: the run reopens them. No device (-1) or a lost port (-1): it
    // rescans. Already connected: neither step runs.
    QTest::newRow("device remembered") << false << 0 << 3 << QStringList{"ReopenLink"};
    QTest::newRow("no device remembered") << false << -1 << 3 << QStringList{"BtnRescanClick"};
    QTest::newRow("port lost") << false << 1 << -1 << QStringList{"BtnRescanClick"};
    QTest::newRow("already connected") << true << -1 << -1 << QStringList{};
}

void TstProduction::runGoesThroughToTheSuccessBox()
{
    QFETCH(bool, connected);
    QFETCH(int, device);
    QFETCH(int, comPort);
    QFETCH(QStringList, connectSteps);
    // For the "already connected" row the link is open before the run, so no connect step is
    // expected.
    if (connected)
        QVERIFY(m_link->open());
    m_record.Device = device;
    m_record.ComPort = comPort;
    // An error counted before the run, which the final check shows was cleared when the run
    // started.
    com().SetError(TErrorKind::TxErr);

    m_production->ProdProgClick(kFirmware, "0");

    // The full step order: console cleared, the row's connect step, then every board step of
    // kBoardSteps.
    QCOMPARE(m_steps->calls, QStringList{"ClearConsole"} + connectSteps + kBoardSteps);
    QCOMPARE(boxTexts(), (QStringList{kCablesBox, kJumpersBox, kSuccessBox}));
    QCOMPARE(m_prompter.messages.last().icon, Icon::Information);
    // A full ISP stage runs the tool three times; cancelWhileTheToolRunsStopsBeforeTheBoard takes
    // the first as the signature check and the third as flash and EEPROM.
    QCOMPARE(m_steps->toolRuns.size(), 3);
    QVERIFY(lines().contains("Waiting for AVR boot... "));
    // The last four lines: one blank line, then the three lines of kDone.
    QCOMPARE(lines().mid(lines().size() - 4), QStringList{""} + kDone);
    // The errors from before the run were cleared at its start.
    QCOMPARE(com().ErrorCount(), 0);
    QVERIFY(m_sound.played.isEmpty());
}

// The tool's log says it could not open its port, so the run stops after the first tool run with
// the port hint as its last line.
void TstProduction::toolFailureStopsAfterTheCableBox()
{
    m_steps->log = QStringLiteral("avrdude: ser_open(): can't open device \"COM0\"\n");
    m_production->ProdProgClick(kFirmware, "0");
    QCOMPARE(boxTexts(), QStringList{kCablesBox});
    QCOMPARE(m_steps->calls, QStringList{"ClearConsole"});
    QCOMPARE(m_steps->toolRuns.size(), 1);
    QCOMPARE(lines().last(), QString("##### Error: AVRdude COM. Is DIAMEX port# correct?"));
}

void TstProduction::reverbTransferRetries_data()
{
    // One entry per reverb transfer, taken in order: true makes that transfer fail.
    QTest::addColumn<QList<bool>>("failures");
    // Answers to the retry box: OK tries the transfer again, Cancel goes on without it.
    QTest::addColumn<QList<Answer>>("retryAnswers");
    QTest::addColumn<int>("transfers");

    // One failure and Cancel: one transfer, one retry box, and the run ends as not completed.
    QTest::newRow("fails, operator proceeds")
        << QList<bool>{true} << QList<Answer>{Answer::Cancel} << 1;
    // Two failures each answered with OK, then a transfer that goes in: 3 transfers and 2 retry
    // boxes.
    QTest::newRow("fails twice, then goes through")
        << QList<bool>{true, true, false} << QList<Answer>{Answer::Ok, Answer::Ok} << 3;
}

void TstProduction::reverbTransferRetries()
{
    QFETCH(QList<bool>, failures);
    QFETCH(QList<Answer>, retryAnswers);
    QFETCH(int, transfers);
    for (const bool failure : failures)
        m_steps->dspFailures.enqueue(failure);
    // The first two answers go to the cable box and the jumper box; the retry answers follow.
    m_prompter.answers << Answer::Ok << Answer::Ok;
    for (const Answer answer : retryAnswers)
        m_prompter.answers << answer;

    m_production->ProdProgClick(kFirmware, "0");

    QCOMPARE(m_steps->calls.count("ProductionDspTransfer"), transfers);
    QCOMPARE(boxTexts().count(kRetryBox), retryAnswers.size());
    for (const ScriptedPrompter::Message& message : m_prompter.messages) {
        if (message.text == kRetryBox) {
            QCOMPARE(message.icon, Icon::Warning);
            QCOMPARE(message.buttons, Prompter::Buttons::OkCancel);
        }
    }
    // The board answers at the end; a reverb program that never went in is
    // counted, so only the run whose last try went through is a success.
    const bool skipped = failures.last();
    QCOMPARE(boxTexts().last() == kSuccessBox, !skipped);
    QCOMPARE(lines().contains("Done."), !skipped);
    if (skipped) {
        QCOMPARE(m_prompter.messages.last().icon, Icon::Error);
        QVERIFY(lines().last().startsWith("##### Error: Production run not completed"));
    }
}

// A board that does not answer at the end is counted. Alone, that is one minor SyncErr with a
// Warning box. After a failed reverb transfer, the box reports one severe FlashErr with an Error
// icon and the update wording.
void TstProduction::boardSilentAtTheEndIsNeverASuccess_data()
{
    QTest::addColumn<bool>("reverbFailed");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing counted before")
        << false << Icon::Warning
        << "1 minor Error(s) of type SyncErr occured.\rZR5 does not respond. Cycle power and "
           "finalize again.\rRepeat procedure if ZR5 board fails test.";
    QTest::newRow("reverb failed before")
        << true << Icon::Error
        << "1 severe Error(s) of type FlashErr occured.\rZR5 does not respond. Cycle power and "
           "finalize again.\rRepeat update procedure.";
}

// The last box and last line show a run that ends unsuccessfully whenever the board is silent at
// its end.
void TstProduction::boardSilentAtTheEndIsNeverASuccess()
{
    QFETCH(bool, reverbFailed);
    QFETCH(Icon, icon);
    QFETCH(QString, text);
    m_steps->boardAlive = false;
    m_steps->dspFailures.enqueue(reverbFailed);
    // OK to the cable and jumper boxes; Cancel is used only if a retry box appears, skipping the
    // transfer.
    m_prompter.answers << Answer::Ok << Answer::Ok << Answer::Cancel;

    m_production->ProdProgClick(kFirmware, "0");

    QCOMPARE(m_prompter.messages.last().icon, icon);
    QCOMPARE(m_prompter.messages.last().text, text);
    // The result box rings once; a run that went through plays no sound (see
    // runGoesThroughToTheSuccessBox).
    QCOMPARE(m_sound.played, QStringList{"ding.wav"});
    // The alive check is the last step: the final ShowConnectedState and ShowBoardInfo are not
    // reached.
    QCOMPARE(m_steps->calls.last(), QString("BoardAlive"));
    QVERIFY(!lines().contains("Done."));
    QVERIFY(lines().last().startsWith("##### Error: Production run not completed"));
}

// A FlashErr from the FPGA step ends the run right after it, with a result box that adds a line to
// repeat programming.
void TstProduction::severeFpgaStepEndsTheRun()
{
    m_steps->fpgaError = TErrorKind::FlashErr;
    m_production->ProdProgClick(kFirmware, "0");
    QCOMPARE(m_steps->calls.last(), QString("ProductionFpgaUpdate"));
    QCOMPARE(m_prompter.messages.last().icon, Icon::Error);
    QCOMPARE(m_prompter.messages.last().text,
             QString("1 severe Error(s) of type FlashErr occured.\rRepeat programming "
                     "procedure.\rRepeat update procedure."));
    QVERIFY(!lines().contains("Done."));
    QCOMPARE(lines().last(), QString("##### Error: Production run not completed - 1 error(s), "
                                     "last of type FlashErr"));
}

// The board does not answer after the ISP stage, yet the reverb transfer still runs before the run
// stops.
void TstProduction::boardSilentAfterProgrammingStopsAfterTheReverbStep()
{
    m_steps->reopenAnswers = false;
    m_production->ProdProgClick(kFirmware, "0");
    QCOMPARE(m_steps->calls, (QStringList{"ClearConsole", "ReopenLink", "ReopenAndCheck(true)",
                                          "ProductionDspTransfer"}));
    QCOMPARE(boxTexts(), (QStringList{kCablesBox, kJumpersBox}));
    // The run leaves the cancel flag raised and counts no error, yet its last line names the
    // silent controller rather than a cancel.
    QCOMPARE(m_link->host.cancelFlag, 1);
    QCOMPARE(com().ErrorKind(), TErrorKind::noErr);
    QCOMPARE(com().ErrorCount(), 0);
    QVERIFY(!lines().contains("Done."));
    // The run stopped itself: its last word says why, not a cancel.
    QCOMPARE(lines().last(), QString("##### Error: Controller not responding!"));

    // A link lost on the way is counted under its own kind in the run's line.
    m_steps->reopenError = TErrorKind::ComErr;
    // This second run starts although the flag is still raised, since a run clears it at its start
    // (see missingFilesStopBeforeTheFirstBox).
    m_production->ProdProgClick(kFirmware, "0");
    QCOMPARE(m_production->LastRun().errors, (QMap<QString, int>{{"ComErr", 1}}));
}

// Cancel pressed during the reopen is treated as a cancel: no silent-board line and BoardSilent()
// stays false.
void TstProduction::cancelWhileTheBoardIsAwaitedIsNoSilentBoard()
{
    // The reopen gives up when Cancel is pressed during its wait.
    m_steps->reopenAnswers = false;
    m_steps->onStep = [this](const QString& name) {
        if (name == "ReopenAndCheck(true)")
            m_link->host.cancelFlag = 1;
    };
    m_production->ProdProgClick(kFirmware, "0");
    QVERIFY(!lines().contains("##### Error: Controller not responding!"));
    QVERIFY(!m_production->BoardSilent());
    QVERIFY(!lines().contains("Done."));
}

void TstProduction::cancelStopsAtTheCheckPoints_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("stepsRun");
    // Cancel pressed while this step (its n-th run) lets the window work:
    // the run goes no further than the check that follows it. The reverb
    // step has no check before it, so it still runs after the FPGA step.
    QTest::newRow("reopen after the ISP stage") << "ReopenAndCheck(true)" << 1 << 1;
    QTest::newRow("FPGA update") << "ProductionFpgaUpdate" << 1 << 4;
    QTest::newRow("first identification") << "ReadBoardInfo" << 1 << 6;
    QTest::newRow("factory save") << "BtnSaveFactoryClick" << 1 << 7;
    // The second ReadBoardInfo is the eighth board step, so the run stops before the alive check.
    QTest::newRow("last identification") << "ReadBoardInfo" << 2 << 8;
}

void TstProduction::cancelStopsAtTheCheckPoints()
{
    QFETCH(QString, step);
    QFETCH(int, occurrence);
    QFETCH(int, stepsRun);
    // As the expected lists show, calls already holds the current step when onStep fires, so the
    // count equals occurrence on the step's n-th run.
    m_steps->onStep = [this, step, occurrence](const QString& name) {
        if (name == step && m_steps->calls.count(name) == occurrence)
            m_link->host.cancelFlag = 1;
    };
    m_production->ProdProgClick(kFirmware, "0");
    // The connect step is ReopenLink because init leaves a remembered device and port.
    QCOMPARE(m_steps->calls,
             (QStringList{"ClearConsole", "ReopenLink"} + kBoardSteps.mid(0, stepsRun)));
    QVERIFY(!boxTexts().contains(kSuccessBox));
    QVERIFY(!lines().contains("Done."));
}

void TstProduction::cancelWhileTheToolRunsStopsBeforeTheBoard_data()
{
    // Number of the tool run during which Cancel is raised.
    QTest::addColumn<int>("cancelledRun");
    // Tool runs expected in total.
    QTest::addColumn<int>("toolRuns");
    // The signature check is followed by a check of its own; the flash
    // command by the run's check before the board is reached.
    QTest::newRow("signature check") << 1 << 1;
    QTest::newRow("flash and EEPROM") << 3 << 3;
}

void TstProduction::cancelWhileTheToolRunsStopsBeforeTheBoard()
{
    QFETCH(int, cancelledRun);
    QFETCH(int, toolRuns);
    // Fires as each tool run is recorded, so toolRuns.size() is the number of the current run.
    m_steps->onToolRun = [this, cancelledRun](const FakeProductionSteps::ToolRun&) {
        if (m_steps->toolRuns.size() == cancelledRun)
            m_link->host.cancelFlag = 1;
    };
    m_production->ProdProgClick(kFirmware, "0");
    QCOMPARE(m_steps->toolRuns.size(), toolRuns);
    QCOMPARE(m_steps->calls, QStringList{"ClearConsole"});
    QCOMPARE(boxTexts(), QStringList{kCablesBox});
    // A cancel is not reported with an error line.
    QVERIFY(lines().filter("##### Error").isEmpty());
    QVERIFY(!lines().contains("Done."));
}

// The result box is chosen by count and kind. Zero errors gives the success text whatever the
// kind. NoErr and SyncErr give a minor Warning. TxErr and CancelErr give a severe Error box.
void TstProduction::resultBoxByCountedErrors_data()
{
    QTest::addColumn<TErrorKind>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing counted")
        << TErrorKind::FlashErr << 0 << Icon::Information
        << "Operation succesfull.\rSome text.\rZR5 board ready for test.";
    // Two errors counted, with the kind set back to noErr afterwards, still give a Warning that
    // names noErr.
    QTest::newRow("minor, kind reset since")
        << TErrorKind::noErr << 2 << Icon::Warning
        << "2 minor Error(s) of type noErr occured.\rSome text.\rRepeat procedure if ZR5 board "
           "fails test.";
    QTest::newRow("minor") << TErrorKind::SyncErr << 1 << Icon::Warning
                           << "1 minor Error(s) of type SyncErr occured.\rSome text.\rRepeat "
                              "procedure if ZR5 board fails test.";
    QTest::newRow("first severe kind")
        << TErrorKind::TxErr << 3 << Icon::Error
        << "3 severe Error(s) of type TxErr occured.\rSome text.\rRepeat update procedure.";
    QTest::newRow("last kind") << TErrorKind::CancelErr << 1 << Icon::Error
                               << "1 severe Error(s) of type CancelErr occured.\rSome "
                                  "text.\rRepeat update procedure.";
}

void TstProduction::resultBoxByCountedErrors()
{
    QFETCH(TErrorKind, kind);
    QFETCH(int, count);
    QFETCH(Icon, icon);
    QFETCH(QString, text);
    // Counts count errors of one kind, then overwrites only the kind, so the box sees the row's
    // count with the row's kind.
    for (int i = 0; i < count; ++i)
        com().SetError(TErrorKind::FileErr);
    com().SetErrorKind(kind);

    m_production->ShowProductionResult("Some text.");

    QCOMPARE(m_sound.played, QStringList{"ding.wav"});
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages[0].icon, icon);
    QCOMPARE(m_prompter.messages[0].text, text);
    // The result box has only an OK button in every row.
    QCOMPARE(m_prompter.messages[0].buttons, Prompter::Buttons::Ok);
}

// The link is open, so the run needs no connect step and its calls are exactly ClearConsole plus
// kBoardSteps.
void TstProduction::commandsWhileOneRunsAreIgnored()
{
    QVERIFY(m_link->open());
    int toolRunsInside = -1;
    // Issues the four commands from inside the FPGA step, while the run is still going.
    m_steps->onStep = [this, &toolRunsInside](const QString& name) {
        if (name != "ProductionFpgaUpdate")
            return;
        // Clicks that the window handles while the run waits.
        const int boxes = int(m_prompter.messages.size());
        const int toolRuns = int(m_steps->toolRuns.size());
        m_production->ProdProgClick(kFirmware, "0");
        m_production->BtnAVRonlyClick(kFirmware, "0");
        m_production->BtnSetFuseBits("0");
        m_production->BtnWriteBasicsClick();
        // None of the commands showed a box, and the following line checks that none started the
        // tool.
        QCOMPARE(m_prompter.messages.size(), boxes);
        toolRunsInside = int(m_steps->toolRuns.size()) - toolRuns;
    };
    m_production->ProdProgClick(kFirmware, "0");
    QCOMPARE(toolRunsInside, 0);
    QCOMPARE(m_steps->calls, QStringList{"ClearConsole"} + kBoardSteps);
    QCOMPARE(boxTexts().last(), kSuccessBox);

    // Once the run is over, the commands work again.
    m_steps->onStep = nullptr;
    m_production->BtnSetFuseBits("0");
    // The run's three tool runs plus one for the fuse command issued after it.
    QCOMPARE(m_steps->toolRuns.size(), 4);
}

void TstProduction::everyRunAppendsItsBoardsLine_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QList<bool>>("dspFailures");
    QTest::addColumn<bool>("boardAlive");
    QTest::addColumn<QString>("result");
    // Error field of the line, written as kind=count.
    QTest::addColumn<QString>("errors");
    // Whether the tool ran at all, and so whether the run has a log folder.
    QTest::addColumn<bool>("toolRan");
    // The operator's answer to the reverb retry box: OK retries.
    QTest::addColumn<Answer>("retry");
    // The board answered in this run, so what the record holds is its own.
    QTest::addColumn<bool>("boardAnswered");
    // Rows: a clean run, a reverb that went in on retry, a skipped reverb, a silent board and a
    // missing file, each with the line it must write.
    QTest::newRow("ready for test") << QString() << QList<bool>{} << true << "PASS"
                                    << "" << true << Answer::Ok << true;
    // A reverb program that went in on a retry leaves a complete board.
    QTest::newRow("reverb retried") << QString() << QList<bool>{true, false} << true << "PASS"
                                    << "FlashErr=1" << true << Answer::Ok << true;
    QTest::newRow("reverb skipped") << QString() << QList<bool>{true} << true << "FAIL"
                                    << "FlashErr=1" << true << Answer::Cancel << true;
    QTest::newRow("board silent at the end") << QString() << QList<bool>{} << false << "FAIL"
                                             << "SyncErr=1" << true << Answer::Ok << true;
    // The record still holds the board programmed before this one.
    QTest::newRow("file missing") << "zr_midi.dat" << QList<bool>{} << true << "FAIL"
                                  << "FileErr=1" << false << Answer::Ok << false;
}

void TstProduction::everyRunAppendsItsBoardsLine()
{
    QFETCH(QString, missing);
    QFETCH(QList<bool>, dspFailures);
    QFETCH(bool, boardAlive);
    QFETCH(QString, result);
    QFETCH(QString, errors);
    QFETCH(bool, toolRan);
    QFETCH(Answer, retry);
    QFETCH(bool, boardAnswered);
    if (!missing.isEmpty())
        QVERIFY(QFile::remove(m_dir->filePath(missing)));
    for (const bool failure : dspFailures)
        m_steps->dspFailures.enqueue(failure);
    m_steps->boardAlive = boardAlive;
    // OK to the cable and jumper boxes, then the row's answer to a retry box if one appears.
    m_prompter.answers << Answer::Ok << Answer::Ok << retry;
    // The production log is rooted at "production" in the temporary directory; runs get folders
    // under "production/runs".
    TProductionLog log(m_dir->filePath("production"));
    m_production->SetLog(&log, "station 7");
    // Values the line must carry when the board answered in this run.
    m_record.SerialNumber = 4711;
    m_record.FirmwareString = "ZR5 Firmware 3.81";
    m_record.FPGAversion = "24061201";

    // Port "3" is written as the second compared field of the line.
    m_production->ProdProgClick(kFirmware, "3");

    QFile file(log.CsvPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The CSV holds its header and exactly one run line.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const QStringList fields = QString::fromUtf8(lines[1]).split(',');
    QCOMPARE(fields.size(), 10);
    const QStringList board = boardAnswered ? QStringList{"4711", "ZR5 Firmware 3.81", "24061201"}
                                            : QStringList{"0", "", ""};
    const QStringList expected =
        QStringList{"station 7", "3"} + board + QStringList{result, errors};
    // Fields 1 to 7: station, port, serial number, firmware, FPGA version, result and errors;
    // fields 0 and 8 are not compared.
    QCOMPARE(fields.mid(1, 7), expected);
    QCOMPARE(m_production->LastRun().passed, result == "PASS");
    // The tool wrote its log into the run's own folder, not beside the tool.
    if (toolRan) {
        // Field 9 is the tool log's path: inside the run's folder, present on disk and passed to
        // the first tool run.
        QVERIFY(fields[9].startsWith(m_dir->filePath("production/runs/")));
        QVERIFY(QFileInfo::exists(fields[9]));
        QVERIFY(m_steps->toolRuns.first().parameters.contains(fields[9]));
    } else {
        QCOMPARE(fields[9], QString());
        // Nor an empty folder of the run.
        QVERIFY(QDir(m_dir->filePath("production/runs")).isEmpty());
    }
    // No tool log is left in the working directory.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("avrdude.log")));
}

// An exception raised by a step leaves ProdProgClick, yet the run still writes a FAIL line.
void TstProduction::runEndedByARaisedErrorIsStillLogged()
{
    TProductionLog log(m_dir->filePath("production"));
    m_production->SetLog(&log, "station 7");
    // A board that answers its identification with no number.
    m_steps->onStep = [](const QString& name) {
        if (name == "ReadBoardInfo")
            throw EZr5Error("'ZR5' is not a valid floating point value");
    };

    QVERIFY_THROWS_EXCEPTION(EZr5Error, m_production->ProdProgClick(kFirmware, "3"));

    QFile file(log.CsvPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // Field 6 is the result column.
    QCOMPARE(lines[1].split(',').value(6), QByteArray("FAIL"));
    // The next run is not refused as if this one still ran.
    m_steps->onStep = nullptr;
    // A run is not refused afterwards, so a thrown run does not leave the production marked as
    // running.
    QVERIFY(m_production->ProdProgClick(kFirmware, "3"));
}

void TstProduction::finalizeWritesThreeSettingsAndSavesDefaults_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<int>("value481");
    const QString header = "Number,Name,Value,Editor,Max,Comment";
    // Finalize writes parameters 477, 481 and 492 with the organ page's values; without a row for
    // 481 it writes 0.
    QTest::newRow("all three rows") << QStringList{header, "477,Core,2,None,7,",
                                                   "481,Pins,165,None,255,", "492,Analog,1,None,3,"}
                                    << 165;
    QTest::newRow("organ page without 481")
        << QStringList{header, "477,Core,2,None,7,", "492,Analog,1,None,3,"} << 0;
}

void TstProduction::finalizeWritesThreeSettingsAndSavesDefaults()
{
    QFETCH(QStringList, table);
    QFETCH(int, value481);
    QVERIFY(TPageTableFile::fillFromLines(table, m_pages.organ(), "organ").ok());
    QVERIFY(m_link->open());
    // 481 starts at a different value and volatile, so the checks below prove that Finalize wrote
    // it and made it non-volatile.
    m_board->setValue(481, 77, false);
    // Raised beforehand; Finalize clears it at its start.
    m_link->host.cancelFlag = 1;

    m_production->BtnWriteBasicsClick();

    QCOMPARE(m_link->host.cancelFlag, 0);
    QCOMPARE(lines(), QStringList({"Finalizing...", "Set ZR5 Param 477 to 2",
                                   "Set ZR5 Param 481 to " + QString::number(value481),
                                   "Set ZR5 Param 492 to 1"}) +
                          kDone);
    const QList<QPair<int, int>> written{{477, 2}, {481, value481}, {492, 1}};
    for (const auto& [number, value] : written) {
        QCOMPARE(m_board->value(number), value);
        QVERIFY(m_board->isNonVolatile(number));
    }
    // After the writes: save defaults, check the board answers, then read and show its info.
    QCOMPARE(m_steps->calls,
             (QStringList{"BtnSaveFactoryClick", "BoardAlive", "ReadBoardInfo", "ShowBoardInfo"}));
}

// The board is silent after the save, so Finalize stops after the alive check with the
// not-responding line.
void TstProduction::finalizeWithABoardGoneSilentIsNotDone()
{
    QVERIFY(m_link->open());
    m_steps->boardAlive = false;
    m_production->BtnWriteBasicsClick();
    QCOMPARE(lines().last(), QString("##### Error: Controller not responding!"));
    QVERIFY(!lines().contains("Done."));
    QCOMPARE(m_steps->calls, (QStringList{"BtnSaveFactoryClick", "BoardAlive"}));
}

// An error counted by the save ends Finalize at once: no alive check and no "Done.".
void TstProduction::finalizeWithDefaultsNotSavedIsNotDone()
{
    QVERIFY(m_link->open());
    // The save reports its own error line and counts it.
    m_steps->onStep = [this](const QString& name) {
        if (name == "BtnSaveFactoryClick")
            com().SetError(TErrorKind::TimeOutErr);
    };
    m_production->BtnWriteBasicsClick();
    QVERIFY(!lines().contains("Done."));
    QCOMPARE(m_steps->calls, QStringList{"BtnSaveFactoryClick"});
}

// With the link closed, Finalize writes only its header and sends nothing to the board.
void TstProduction::finalizeWithoutBoard()
{
    m_production->BtnWriteBasicsClick();
    QCOMPARE(lines(), QStringList{"Finalizing..."});
    QVERIFY(m_steps->calls.isEmpty());
    QVERIFY(m_board->receivedLines().isEmpty());
}

void TstProduction::avrOnlyLooksAtTheBoardWhateverHappened_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("boardAnswers");
    QTest::addColumn<QString>("ispLine");
    QTest::addColumn<QStringList>("after");

    // The board shows what it has, but a programming that failed is not done.
    QTest::newRow("separator item, board answers")
        << "------------------------------" << true << "##### Error: HEX flash file not found"
        << QStringList{"ReopenAndCheck(true)", "ReadBoardInfo", "ShowBoardInfo"};
    QTest::newRow("programmed, board answers")
        << kFirmware << true << "avrdude: Device signature = 0x1e960a"
        << QStringList{"ReopenAndCheck(true)", "ReadBoardInfo", "ShowBoardInfo"};
    QTest::newRow("programmed, board silent")
        << kFirmware << false << "avrdude: Device signature = 0x1e960a"
        << QStringList{"ReopenAndCheck(true)"};
}

// AVR only always waits and reopens the board, whether the programming failed, went through or the
// board stays silent.
void TstProduction::avrOnlyLooksAtTheBoardWhateverHappened()
{
    QFETCH(QString, firmware);
    QFETCH(bool, boardAnswers);
    QFETCH(QString, ispLine);
    QFETCH(QStringList, after);
    m_steps->reopenAnswers = boardAnswers;
    // The board check judges the link by the error kind it finds.
    TErrorKind kindAtTheCheck = TErrorKind::FlashErr;
    m_steps->onStep = [&](const QString& step) {
        if (step.startsWith("ReopenAndCheck"))
            kindAtTheCheck = com().ErrorKind();
    };

    m_production->BtnAVRonlyClick(firmware, "0");

    QVERIFY(lines().contains(ispLine));
    // The last wait before the board check is 2000 ms.
    QCOMPARE(m_link->host.waits.last(), 2000);
    QCOMPARE(m_steps->calls, after);
    QCOMPARE(kindAtTheCheck, TErrorKind::noErr);
    if (boardAnswers) {
        const bool programmed = firmware == kFirmware;
        // Only a programming that went through ends with the kDone lines.
        QCOMPARE(lines().mid(lines().size() - 3) == kDone, programmed);
        if (!programmed) {
            // After a failed programming, the console runs from the fuse line through the
            // programming line to the error line, which stays last.
            QCOMPARE(lines().first(), QString("Setting AVR Fuse Bits..."));
            QCOMPARE(lines().at(1), QString("Programming AVR controller by ISP..."));
            QCOMPARE(lines().last(), ispLine);
        }
    } else {
        QCOMPARE(lines().last(), QString("##### Error: Controller not responding!"));
    }
    QVERIFY(m_prompter.messages.isEmpty());
}

// Cancel raised during the 2000 ms wait: all three tool runs are done, no board step runs and the
// tool's log line stays last.
void TstProduction::avrOnlyCancelledDuringItsWait()
{
    m_link->host.onWait = [this](int ms) {
        if (ms == 2000)
            m_link->host.cancelFlag = 1;
    };
    m_production->BtnAVRonlyClick(kFirmware, "0");
    QCOMPARE(m_steps->toolRuns.size(), 3);
    QVERIFY(m_steps->calls.isEmpty());
    QCOMPARE(lines().last(), QString("avrdude: Device signature = 0x1e960a"));
}

void TstProduction::fuseRepairShowsTheLog_data()
{
    QTest::addColumn<bool>("logWritten");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected");
    const QString log = QStringLiteral("avrdude: Device signature = 0x1e960a");
    // With a log and exit code 0, the log replaces the console, "earlier line" included.
    QTest::newRow("log replaces the console") << true << 0 << (QStringList{log} + kDone);
    // Without a log, the console is kept and gets the fuse line and the missing-log error.
    QTest::newRow("no log") << false << 0
                            << QStringList{"earlier line", "Setting AVR Fuse Bits...",
                                           "##### Error: AVRdude log not created"};
    // The log is shown; the tool's exit status says it failed.
    QTest::newRow("tool failed") << true << 1
                                 << QStringList{
                                        log, "##### Error: AVRdude ended with exit code 1: " + log};
}

void TstProduction::fuseRepairShowsTheLog()
{
    QFETCH(bool, logWritten);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    // Resetting the fake's log makes the tool run write no log file.
    if (!logWritten)
        m_steps->log.reset();
    m_steps->toolResult.exitCode = exitCode;
    lines() << "earlier line";

    m_production->BtnSetFuseBits("0");

    QCOMPARE(lines(), expected);
    QCOMPARE(m_steps->toolRuns.size(), 1);
    // The exact command line: fixed fuse and lock writes, port text "0" turned into COM0, and the
    // log written to the relative "avrdude.log".
    QCOMPARE(m_steps->toolRuns[0].parameters,
             QString("-C \"avrdude.conf\" -pm644p -cstk500v2 -B100 -P COM0 -V -q -U "
                     "lfuse:w:0xf7:m -U hfuse:w:0xd2:m -U efuse:w:0xfc:m -U lock:w:0xef:m  -l "
                     "\"avrdude.log\""));
    // The tool runs hidden, and no row counts an error, not even a failed tool.
    QVERIFY(m_steps->toolRuns[0].hidden);
    QCOMPARE(com().ErrorCount(), 0);
}

void TstProduction::everyCommandRefusesWhatIsNoPort_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("port");
    // Port text that carries extra tool options after the number.
    const QString injected = QStringLiteral("0 -U flash:w:evil.hex:i -x");
    QTest::newRow("Production Prgrm, options") << 0 << injected;
    QTest::newRow("AVR only, options") << 1 << injected;
    QTest::newRow("Repair Fuses, options") << 2 << injected;
    // "-1" is the port box left unset.
    QTest::newRow("Repair Fuses, not set") << 2 << "-1";
}

// Whatever the port box holds beyond a port never reaches the tool, and the
// command does not end as if it had worked.
void TstProduction::everyCommandRefusesWhatIsNoPort()
{
    QFETCH(int, command);
    QFETCH(QString, port);
    // Command 0 is the production run, 1 is AVR only, and any other value is the fuse repair.
    switch (command) {
    case 0:
        m_production->ProdProgClick(kFirmware, port);
        break;
    case 1:
        m_production->BtnAVRonlyClick(kFirmware, port);
        break;
    default:
        m_production->BtnSetFuseBits(port);
        break;
    }
    QVERIFY(m_steps->toolRuns.isEmpty());
    // The refusal line quotes the port text exactly as given.
    QVERIFY(lines().contains("##### Error: DIAMEX COM Port \"" + port +
                             "\" is no port number or serial device - AVRdude not started"));
    QVERIFY(!lines().contains("Done."));
    QVERIFY(!boxTexts().contains(kSuccessBox));
    QVERIFY(!m_steps->calls.contains("ProductionFpgaUpdate"));
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstProduction)
#include "tst_production.moc"

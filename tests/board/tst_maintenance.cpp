/*
 * Runs TMaintenance, with a TIdentification beneath it, against a simulated board on a simulated
 * clock. init builds a BoardEngine behind a SimBoardBackend and a TestLink, a record reporting
 * firmware 3.81, a view that counts switch clears, and a host whose console clear empties its line
 * record. It then opens the link. Each test calls one maintenance entry point and compares the
 * queries the engine received, the host's console lines, the com object's error count and kind,
 * and values stored in the engine. The not-connected cases close the device and mark the link
 * unconnected through test access.
 */
#include "BoardEngine.h"
#include "RecordingHost.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TBoardState.h"
#include "TIdentification.h"
#include "TLink.h"
#include "TLinkTestAccess.h"
#include "TMaintenance.h"
#include "TZR5Record.h"
#include "TZr5Com.h"
#include "TestLink.h"

#include <QTest>

namespace {
// Counts ClearSwitches calls, so the reset test can check that the switch display is cleared
// exactly once.
class RecordingMaintenanceView : public MaintenanceView
{
public:
    void ClearSwitches() override { ++switchesCleared; }

    int switchesCleared = 0;
};

// Console lines shared by several expected outputs: the success ending, the not-connected refusal
// and the cancel warning.
const QString kDone = QStringLiteral("Done.");
const QString kNotConnected = QStringLiteral("##### Error: Not connected!");
const QString kCancelled = QStringLiteral("##### Warning: Process cancelled by user");
} // namespace

// Reset, factory defaults, the reload buttons and the parameter tester
// against the in-process simulated board on simulated time.
class TestMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void factoryDefaults_data();
    void factoryDefaults();
    void factoryDefaultsWithoutBoard();
    void factoryRestoreShowsTheConfirmation_data();
    void factoryRestoreShowsTheConfirmation();
    void reloadButtons_data();
    void reloadButtons();
    void reloadButtonsWithoutBoard();
    void resetClearsFirstAndIdentifies();
    void resetWithTheCablePulledIsNotDone();
    void testerWrites_data();
    void testerWrites();
    void testerRefusesOncePerDrag();
    void spinButtons_data();
    void spinButtons();

private:
    // Lists the texts the engine received, in arrival order, as Latin-1 strings.
    QStringList sentLines() const;
    int lineCount(const QString& text) const { return int(m_host->lines.count(text)); }

    std::shared_ptr<BoardEngine> m_engine;
    std::shared_ptr<SimBoardBackend> m_board;
    std::unique_ptr<TestLink> m_t;
    // Points into m_t's host, so it is valid only while m_t lives; init refreshes it each time m_t
    // is rebuilt.
    RecordingHost* m_host = nullptr;
    TZR5Record m_record;
    ScriptedPrompter m_prompter;
    TBoardState m_state;
    std::unique_ptr<RecordingMaintenanceView> m_view;
    std::unique_ptr<TIdentification> m_identification;
    std::unique_ptr<TMaintenance> m_maintenance;
};

void TestMaintenance::init()
{
    m_engine = std::make_shared<BoardEngine>();
    m_board = std::make_shared<SimBoardBackend>(m_engine);
    m_t = std::make_unique<TestLink>(m_board);
    m_host = &m_t->host;
    m_record = TZR5Record();
    // 3.81 is above every firmware threshold tested here, so tests that do not set a version take
    // the new-firmware path.
    m_record.FirmwareVersion = 3.81;
    m_view = std::make_unique<RecordingMaintenanceView>();
    // Clearing the console empties the host's record, as the window's would.
    m_host->onClearConsole = [this] { m_host->lines.clear(); };
    m_identification =
        std::make_unique<TIdentification>(*m_t->com, m_record, *m_host, m_prompter, m_state);
    m_maintenance =
        std::make_unique<TMaintenance>(*m_t->com, m_record, *m_host, *m_identification, *m_view);
    // Opening last lets every hook and object above be in place before the board is reachable.
    QVERIFY(m_t->open());
}

void TestMaintenance::cleanup()
{
    // Destroys TMaintenance before the TIdentification it refers to, and both before the link
    // behind their com object.
    m_maintenance.reset();
    m_identification.reset();
    m_t.reset();
}

QStringList TestMaintenance::sentLines() const
{
    QStringList lines;
    for (const BoardEngine::ReceivedLine& line : m_engine->receivedLines())
        lines << QString::fromLatin1(line.text);
    return lines;
}

void TestMaintenance::factoryDefaults_data()
{
    QTest::addColumn<double>("firmware");
    QTest::addColumn<int>("serial");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("result");
    const QString saved = QStringLiteral("Current configuration saved to Factory Defaults");
    const QString notSaved =
        QStringLiteral("##### Error: no board/user info found, EEPROM not initialized");
    const QString old = QStringLiteral("No DataFlash Factory Defaults in old firmware");
    // The threshold lies between 3.80 and 3.805: 3.80 sends nothing and says the firmware is old,
    // while 3.805 sends "SFX 1=9!". A save with serial 0 and a restore with nothing saved both go
    // out, but the board does not confirm them, so they end in errors.
    QTest::newRow("3.80 is old") << 3.80 << 1234 << true << QString() << old;
    QTest::newRow("3.805 counts as new") << 3.805 << 1234 << true << "SFX 1=9!" << saved;
    QTest::newRow("3.81") << 3.81 << 1234 << true << "SFX 1=9!" << saved;
    QTest::newRow("save without a second line") << 3.81 << 0 << true << "SFX 1=9!" << notSaved;
    QTest::newRow("restore without saved defaults")
        << 3.81 << 1234 << false << "SFX 2=9!"
        << QStringLiteral("##### Error: EEPROM was not saved to DataFlash");
    QTest::newRow("restore on old firmware") << 3.5 << 1234 << false << QString() << old;
}

void TestMaintenance::factoryDefaults()
{
    QFETCH(double, firmware);
    QFETCH(int, serial);
    QFETCH(bool, save);
    QFETCH(QString, command);
    QFETCH(QString, result);
    m_record.FirmwareVersion = firmware;
    m_engine->options().serialNumber = serial;
    m_host->cancelFlag = 1;
    if (save)
        m_maintenance->BtnSaveFactoryClick();
    else
        m_maintenance->BtnRestoreFactoryClick();

    QCOMPARE(m_host->cancelFlag, 0);
    // Each factory action sends at most one line, and none at all on old firmware.
    QCOMPARE(sentLines(), command.isEmpty() ? QStringList() : QStringList{command});
    // A save or restore the board did not confirm is an error, never "Done.",
    // and is counted for the production run and the finalize.
    const bool failed = result.startsWith(QStringLiteral("##### Error: "));
    // A success ends with a blank line, "Done." and a blank line; a failure ends on its error
    // line.
    const QStringList ending = failed ? QStringList() : QStringList{QString(), kDone, QString()};
    QCOMPARE(m_host->lines, QStringList({"Processing Factory Defaults...", result}) + ending);
    // Only an unconfirmed save or restore counts an error, as TimeOutErr; the old-firmware message
    // counts none.
    QCOMPARE(m_t->com->ErrorCount(), failed ? 1 : 0);
    QCOMPARE(m_t->com->ErrorKind(), failed ? TErrorKind::TimeOutErr : TErrorKind::noErr);
}

void TestMaintenance::factoryDefaultsWithoutBoard()
{
    m_t->link->Ftdi()->closeDevice();
    TLinkTestAccess::SetConnected(*m_t->link, false);
    m_maintenance->BtnSaveFactoryClick();
    m_maintenance->BtnRestoreFactoryClick();
    // Each button prints its heading before it checks the connection, so the heading and refusal
    // appear once per press.
    QCOMPARE(m_host->lines,
             (QStringList{"Processing Factory Defaults...", "##### Error: Not connected!",
                          "Processing Factory Defaults...", "##### Error: Not connected!"}));
}

void TestMaintenance::factoryRestoreShowsTheConfirmation_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::newRow("quiet") << false;
    QTest::newRow("verbose") << true;
}

void TestMaintenance::factoryRestoreShowsTheConfirmation()
{
    QFETCH(bool, verbose);
    m_host->verbose = verbose;
    // Saves 2 as the factory value, changes it to 3, then expects the restore to bring back 2.
    m_engine->setValue(430, 2, true);
    m_maintenance->BtnSaveFactoryClick();
    m_engine->setValue(430, 3, true);
    // Drops the save's lines, so only the restore's output is compared.
    m_host->lines.clear();
    m_maintenance->BtnRestoreFactoryClick();
    QCOMPARE(m_engine->value(430), 2);

    // The save shows its confirmation only in verbose mode; the restore
    // always, as a plain line.
    QStringList expected{"Processing Factory Defaults..."};
    if (verbose)
        expected << "SFX 2=0 [Restore EEPROM from DataFlash]\r";
    expected << "SFX 2=1 [Factory defaults restored]\r"
             << "Configuration restored from Factory Defaults" << QString() << kDone << QString();
    QCOMPARE(m_host->lines, expected);
}

void TestMaintenance::reloadButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("queries");
    QTest::addColumn<bool>("clearsCancel");
    // The numbers select BitBtn1Click to BitBtn4Click in the press switch below. Only button 1
    // sends two queries.
    QTest::newRow("Reload Gen (9996)") << 4 << QStringList{"9996?"} << true;
    QTest::newRow("Reload Cores (9997) asks 9998 and 3") << 1 << QStringList{"9998?", "3?"} << true;
    QTest::newRow("Reload FPGA (9998)") << 2 << QStringList{"9998?"} << false;
    QTest::newRow("System Reset (9999)") << 3 << QStringList{"9999?"} << false;
}

void TestMaintenance::reloadButtons()
{
    QFETCH(int, button);
    QFETCH(QStringList, queries);
    QFETCH(bool, clearsCancel);
    const auto press = [&] {
        switch (button) {
        case 1:
            return m_maintenance->BitBtn1Click();
        case 2:
            return m_maintenance->BitBtn2Click();
        case 3:
            return m_maintenance->BitBtn3Click();
        default:
            return m_maintenance->BitBtn4Click();
        }
    };

    press();
    QStringList sent = sentLines();
    // Then WaitForBoard: readiness polls until one is answered.
    QCOMPARE(sent.mid(0, queries.size()), queries);
    QCOMPARE(sent.mid(queries.size()), QStringList{"253?"});
    QCOMPARE(m_host->lines, (QStringList{QString(), kDone, QString()}));

    // After an earlier cancel: the exchange runs all the same; the buttons
    // that do not clear the flag end at once with the cancelled warning.
    m_engine->clearReceived();
    m_host->lines.clear();
    // With cancel already set, every query and the single poll still go out. Buttons 2 and 3 then
    // print the cancel warning before the ending; buttons 1 and 4 clear the flag and print only
    // the ending.
    m_host->cancelFlag = 1;
    press();
    sent = sentLines();
    QCOMPARE(sent.mid(0, queries.size()), queries);
    QCOMPARE(sent.size(), queries.size() + 1);
    QStringList expected;
    if (!clearsCancel)
        expected << kCancelled;
    expected << QString() << kDone << QString();
    QCOMPARE(m_host->lines, expected);
}

void TestMaintenance::reloadButtonsWithoutBoard()
{
    m_t->link->Ftdi()->closeDevice();
    TLinkTestAccess::SetConnected(*m_t->link, false);
    m_maintenance->BitBtn1Click();
    m_maintenance->BitBtn2Click();
    m_maintenance->BitBtn3Click();
    m_maintenance->BitBtn4Click();
    // The reload buttons print no heading, so four presses give exactly four refusals.
    QCOMPARE(m_host->lines, QStringList(4, kNotConnected));
}

void TestMaintenance::resetClearsFirstAndIdentifies()
{
    // This line must vanish through the console-clear hook, leaving the identification heading
    // first.
    m_host->lines << "earlier line";
    m_engine->setValue(431, 7, false);
    m_maintenance->BtnResetClick();
    QCOMPARE(m_host->consoleClears, 1);
    QCOMPARE(m_view->switchesCleared, 1);
    QCOMPARE(m_host->lines.value(0), QStringLiteral("Read info from ZR5..."));
    QCOMPARE(m_host->lines.mid(m_host->lines.size() - 3),
             (QStringList{QString(), kDone, QString()}));
    // Reset sends 9999 before the identification's queries, so it comes first in the received
    // list.
    QCOMPARE(sentLines().value(0), QStringLiteral("9999?"));
    // The board's restart let the volatile value go.
    QCOMPARE(m_engine->value(431), 0);
}

void TestMaintenance::resetWithTheCablePulledIsNotDone()
{
    // An unplugged board makes the identification after reset report the loss. The run never
    // prints "Done." and leaves a ComErr.
    m_board->setPlugged(false);
    m_maintenance->BtnResetClick();
    QVERIFY(m_host->lines.contains("##### Error: Connection to ZR5 lost - board info not read"));
    QVERIFY(!m_host->lines.contains(kDone));
    QCOMPARE(m_t->com->ErrorKind(), TErrorKind::ComErr);
}

void TestMaintenance::testerWrites_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("console");
    // The position is written as "param=position!" with no clamp: 300 gets 255 and parameter 0 is
    // accepted. Text that is empty, not a number, negative or too large to hold is refused with
    // nothing sent. A disconnected link sends nothing and prints nothing, even for an empty field.
    QTest::newRow("plain") << "430" << 12 << true << "430=12!" << QStringList();
    QTest::newRow("zero is written too") << "430" << 0 << true << "430=0!" << QStringList();
    QTest::newRow("beyond the spin limit") << "300" << 255 << true << "300=255!" << QStringList();
    QTest::newRow("parameter 0 typed") << "0" << 5 << true << "0=5!" << QStringList();
    QTest::newRow("empty field") << "" << 5 << true << QString()
                                 << QStringList{"##### Error: Param# is empty: nothing sent"};
    QTest::newRow("a word") << "abc" << 5 << true << QString()
                            << QStringList{"##### Error: Param# \"abc\" is no parameter number: "
                                           "nothing sent"};
    QTest::newRow("too large to hold")
        << "99999999999" << 5 << true << QString()
        << QStringList{"##### Error: Param# \"99999999999\" is no parameter number: nothing sent"};
    QTest::newRow("negative") << "-3" << 5 << true << QString()
                              << QStringList{"##### Error: Param# \"-3\" is no parameter number: "
                                             "nothing sent"};
    QTest::newRow("not connected") << "430" << 12 << false << QString() << QStringList();
    QTest::newRow("not connected, empty field") << "" << 12 << false << QString() << QStringList();
}

void TestMaintenance::testerWrites()
{
    QFETCH(QString, param);
    QFETCH(int, position);
    QFETCH(bool, connected);
    QFETCH(QString, sent);
    QFETCH(QStringList, console);
    if (!connected) {
        m_t->link->Ftdi()->closeDevice();
        TLinkTestAccess::SetConnected(*m_t->link, false);
    }
    m_maintenance->ScrollBarTestParamChange(param, position);
    QCOMPARE(sentLines(), sent.isEmpty() ? QStringList() : QStringList{sent});
    QCOMPARE(m_host->lines, console);
    // Never stored: the write is gone after a restart.
    if (!sent.isEmpty())
        QVERIFY(!m_engine->isNonVolatile(TMaintenance::TestParamNumber(param)));
}

// A drag over the scroll bar with a bad number says so once; another text,
// a write, or a move after a pause lets the next refusal speak again.
void TestMaintenance::testerRefusesOncePerDrag()
{
    // Three empty-field moves 300 ms apart give one refusal, so a 300 ms gap does not re-arm it.
    for (const int position : {1, 2, 3}) {
        m_maintenance->ScrollBarTestParamChange(QString(), position);
        m_t->clock.advance(300);
    }
    // Trace: "x" is new text and speaks; "430" writes 430=5!; "x" speaks again after the write;
    // after a pause longer than kRefusalQuietMs it speaks a third time. That gives one empty-field
    // line and three word lines.
    m_maintenance->ScrollBarTestParamChange(QStringLiteral("x"), 4);
    m_maintenance->ScrollBarTestParamChange(QStringLiteral("430"), 5);
    m_maintenance->ScrollBarTestParamChange(QStringLiteral("x"), 6);
    m_t->clock.advance(TMaintenance::kRefusalQuietMs + 1);
    m_maintenance->ScrollBarTestParamChange(QStringLiteral("x"), 7);
    QCOMPARE(sentLines(), QStringList{"430=5!"});
    const QString word =
        QStringLiteral("##### Error: Param# \"x\" is no parameter number: nothing sent");
    QCOMPARE(m_host->lines,
             (QStringList{"##### Error: Param# is empty: nothing sent", word, word, word}));
}

void TestMaintenance::spinButtons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    // Up stops at 255 and down at 0. Text above the top goes up to 255 but down only by one, 300
    // to 299. Empty text counts as 0, giving 1 and 0.
    QTest::newRow("middle") << "10"
                            << "11"
                            << "9";
    QTest::newRow("at the top") << "255"
                                << "255"
                                << "254";
    QTest::newRow("beyond the top") << "300"
                                    << "255"
                                    << "299";
    QTest::newRow("at the bottom") << "0"
                                   << "1"
                                   << "0";
    QTest::newRow("no number") << ""
                               << "1"
                               << "0";
}

void TestMaintenance::spinButtons()
{
    QFETCH(QString, text);
    QFETCH(QString, up);
    QFETCH(QString, down);
    QCOMPARE(TMaintenance::SpinButton1UpClick(text), up);
    QCOMPARE(TMaintenance::SpinButton1DownClick(text), down);
}

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"

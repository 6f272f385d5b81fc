/*
 * Runs TIdentification against a simulated board on a simulated clock. Each test gets a fresh
 * BoardEngine behind a SimBoardBackend and a TestLink. TIdentification is built over the link's
 * com object and host, a TZR5Record, a scripted prompter and a TBoardState. A test shapes the
 * board's answers through the engine's options and setValue, calls ReadBoardInfo or a prompt
 * method, then checks the record, the console lines, the organ sink and the state. Host wait hooks
 * let a test act in the middle of the flow, unplugging the board or raising the cancel flag at a
 * chosen wait.
 */
#include "BoardEngine.h"
#include "D2xxLibrary.h"
#include "EZr5Error.h"
#include "FakeClock.h"
#include "RecordingHost.h"
#include "ScriptedBackend.h"
#include "ScriptedDevice.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TBoardState.h"
#include "TIdentification.h"
#include "TLink.h"
#include "TLinkTestAccess.h"
#include "TZR5Record.h"
#include "TZr5Com.h"
#include "TestLink.h"

#include <QMap>
#include <QTest>

// Identification against the in-process simulated board on simulated time.
class TestIdentification : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void identifies_data();
    void identifies();
    void showBoardInfo();
    void negativeScanCoreLeavesTheReadout();
    void silentBoard();
    void cablePulled_data();
    void cablePulled();
    void linkClosedAfterALossIsNotReportedAgain();
    void cancelStopsAtTheNextCheckPoint();
    void firmwareReplyThatIsNoNumberRaises();
    void confDisPrompts_data();
    void confDisPrompts();

private:
    std::unique_ptr<TestLink> m_t;
    std::shared_ptr<BoardEngine> m_engine;
    std::shared_ptr<SimBoardBackend> m_board;
    TZR5Record m_record;
    ScriptedPrompter m_prompter;
    std::unique_ptr<TBoardState> m_state;
    // What went to the organ page, and how often the readouts were told.
    QMap<int, int> m_organ;
    // Counts TBoardState::Identified signals; identifies asks only that at least one arrived, not
    // an exact number.
    int m_identified = 0;
    // Holds references to m_t's com and host, m_record, m_prompter and m_state, so it must be
    // destroyed before any of them.
    std::unique_ptr<TIdentification> m_id;
};

void TestIdentification::init()
{
    m_engine = std::make_shared<BoardEngine>();
    m_record = TZR5Record();
    // The cable and cancel tests rely on this seed: a serial the board never sends must still read
    // 1234 afterwards.
    m_record.SerialNumber = 1234; // the previous identification's
    m_prompter = ScriptedPrompter();
    m_organ.clear();
    m_identified = 0;
    m_state = std::make_unique<TBoardState>();
    // The signal is connected before TIdentification exists, so every emit during ReadBoardInfo is
    // counted.
    connect(m_state.get(), &TBoardState::Identified, this, [this] { ++m_identified; });
    m_board = std::make_shared<SimBoardBackend>(m_engine);
    m_t = std::make_unique<TestLink>(m_board);
    m_id = std::make_unique<TIdentification>(*m_t->com, m_record, m_t->host, m_prompter, *m_state);
    // The sink keeps only the last value for each number, so tests check which numbers arrived and
    // with what final value.
    m_id->SetOrganValueSink([this](int number, int value) { m_organ[number] = value; });
    // If the link cannot open, the failure is reported from init and the test body does not run.
    QVERIFY(m_t->open());
}

void TestIdentification::cleanup()
{
    // The order undoes the dependencies: m_id refers into m_state and into m_t's com and host, so
    // it goes first.
    m_id.reset();
    m_state.reset();
    m_t.reset();
}

void TestIdentification::identifies_data()
{
    QTest::addColumn<double>("firmware");
    QTest::addColumn<QString>("fpga");
    QTest::addColumn<int>("serial");
    QTest::addColumn<int>("scanCore");
    QTest::addColumn<bool>("oldWarning");
    QTest::addColumn<bool>("missing");
    // The rows pin the edges. Firmware 3.56 passes and 3.55 draws the old-firmware warning. A
    // configuration of all zeros or all F digits gives the corrupted error plus the update
    // warning. Serial 0 gives only the update warning.
    QTest::newRow("current board") << 3.74 << "24061201" << 1234 << 1 << false << false;
    QTest::newRow("firmware 3.56 is recent enough")
        << 3.56 << "24061201" << 7 << 0 << false << false;
    QTest::newRow("firmware 3.55 is old") << 3.55 << "24061201" << 7 << 2 << true << false;
    QTest::newRow("no configuration") << 3.74 << "00000000" << 1234 << 1 << false << true;
    QTest::newRow("erased configuration") << 3.74 << "FFFFFFFF" << 1234 << 1 << false << true;
    QTest::newRow("serial number 0") << 3.74 << "24061201" << 0 << 9 << false << true;
}

void TestIdentification::identifies()
{
    QFETCH(double, firmware);
    QFETCH(QString, fpga);
    QFETCH(int, serial);
    QFETCH(int, scanCore);
    QFETCH(bool, oldWarning);
    QFETCH(bool, missing);
    BoardOptions& o = m_engine->options();
    o.firmwareVersion = firmware;
    o.firmwareText = QStringLiteral("ZR5 Firmware");
    o.fpgaVersion = fpga;
    o.serialNumber = serial;
    // All three values are placed on the board before the read, so the test can see which of them
    // reach the organ sink.
    m_engine->setValue(477, scanCore, true);
    m_engine->setValue(481, 165, true);
    m_engine->setValue(492, 3, true);

    m_id->ReadBoardInfo();
    QCOMPARE(m_record.FirmwareVersion, firmware);
    QCOMPARE(m_record.FirmwareString, QStringLiteral("ZR5 Firmware"));
    // The version text must equal a 15-significant-digit rendering, so 3.55 reads back as "3.55"
    // with no float noise.
    QCOMPARE(TIdentification::FirmwareVersionText(m_record), QString::number(firmware, 'g', 15));
    QCOMPARE(m_record.FPGAversion, fpga);
    QCOMPARE(m_record.SerialNumber, serial);
    QCOMPARE(TIdentification::SerialNumberText(m_record), QString::number(serial));
    // The owner and, below, the scan version are not set by the test; they come from the simulated
    // board's defaults.
    QCOMPARE(m_record.Owner, QStringLiteral("Brackwell"));
    QCOMPARE(m_record.DetectedScanCore, scanCore);
    QCOMPARE(m_organ.value(477, -1), scanCore);
    QVERIFY(m_identified > 0);
    QCOMPARE(m_record.ScanVersion, QStringLiteral("23"));

    QStringList expected{"Read info from ZR5...", "Found Firmware \"ZR5 Firmware\" on ZR5"};
    // The reload's status sees the new configuration but the previous serial.
    if (fpga == "00000000" || fpga == "FFFFFFFF")
        expected << "##### Error: FPGA config corrupted or empty";
    if (oldWarning)
        expected << "##### Warning: Firmware version below #3.6x, some functions may not work";
    if (missing)
        expected << "##### Warning: Update FPGA first and insert CONF_DIS JP if requested";
    QCOMPARE(m_t->host.lines, expected);
    // A missing configuration marks the FPGA unusable and withholds 481 and 492 from the sink,
    // while 477 still arrives in every row.
    QCOMPARE(m_state->FpgaUsable(), !missing);
    QCOMPARE(m_organ.contains(481), !missing);
    if (!missing) {
        QCOMPARE(m_organ.value(481), 165);
        QCOMPARE(m_organ.value(492), 3);
    }
}

void TestIdentification::showBoardInfo()
{
    // A scan core of 9 is placed on the board before the read; no line of the shown block prints
    // it.
    m_engine->setValue(477, 9, true);
    m_id->ReadBoardInfo();
    // Clears the read's own lines, so only ShowBoardInfo's output is compared.
    m_t->host.lines.clear();
    m_id->ShowBoardInfo();
    QCOMPARE(m_t->host.lines,
             (QStringList{"", "Customer Name: Brackwell", "Serial Number: 1234",
                          "Firmware Version: ZR5 Firmware 3.74 #3.74", "FPGA Version: #24061201",
                          "Scan Version: Update ALL #23", ""}));
}

void TestIdentification::negativeScanCoreLeavesTheReadout()
{
    // A scan core of -1 must leave the record's earlier 4 in place and send nothing to sink entry
    // 477.
    m_engine->setValue(477, -1, false);
    m_record.DetectedScanCore = 4;
    m_id->ReadBoardInfo();
    QCOMPARE(m_record.DetectedScanCore, 4);
    QVERIFY(!m_organ.contains(477));
    QCOMPARE(m_record.ScanVersion, QStringLiteral("23"));
}

void TestIdentification::silentBoard()
{
    // The board gives no replies. The first console line is the timeout warning, the record takes
    // the -999 and "999" readouts, and the FPGA counts as unusable.
    m_engine->options().fault = BoardOptions::Fault::Silent;
    m_id->ReadBoardInfo();
    // Every query still runs and its missing reply is parsed like any other.
    QCOMPARE(m_t->host.lines.first(),
             QStringLiteral("##### Warning: No response or process timed out"));
    QCOMPARE(m_record.FirmwareVersion, -999.0);
    QCOMPARE(m_record.FPGAversion, QStringLiteral("999"));
    QCOMPARE(m_record.SerialNumber, -999);
    QVERIFY(!m_state->FpgaUsable());
}

void TestIdentification::cablePulled_data()
{
    QTest::addColumn<QString>("pulledAfter");
    QTest::addColumn<QString>("firmware");
    // An empty trigger unplugs the board before anything is sent, so FirmwareString stays empty
    // from init. "9998?" unplugs it only after that query, so the firmware string read earlier
    // survives.
    QTest::newRow("before it starts") << QString() << QString();
    QTest::newRow("during the reload") << "9998?" << QStringLiteral("ZR5 Firmware");
}

// A cable pulled before or during the identification: what the board did not
// say keeps the previous identification's value, instead of -999 readouts
// and the advice to update the FPGA, and the loss is said and handed on.
void TestIdentification::cablePulled()
{
    QFETCH(QString, pulledAfter);
    QFETCH(QString, firmware);
    m_engine->options().firmwareText = QStringLiteral("ZR5 Firmware");
    m_engine->options().fpgaVersion = QStringLiteral("24061201");
    m_record.FPGAversion = QStringLiteral("24061201");
    m_state->SetFpgaUsable(true);
    int lost = 0;
    m_id->SetLinkLostHandler([&lost] { ++lost; });
    // Unplugs once any received line matches the trigger; an empty trigger counts as matched at
    // once.
    const auto pull = [this, pulledAfter] {
        bool asked = pulledAfter.isEmpty();
        for (const auto& line : m_engine->receivedLines())
            asked = asked || line.text == pulledAfter;
        if (asked)
            m_board->setPlugged(false);
    };
    // Runs once before the read and again at every host wait, so the board goes away at the first
    // wait after the chosen query.
    pull();
    m_t->host.onWait = [pull](int) { pull(); };

    m_id->ReadBoardInfo();
    // The loss reaches the handler exactly once, however many steps follow it.
    QCOMPARE(lost, 1);
    QVERIFY(m_t->host.lines.contains(
        QStringLiteral("##### Error: Connection to ZR5 lost - board info not read")));
    QVERIFY(m_t->host.lines.filter("Update FPGA first").isEmpty());
    QCOMPARE(m_record.FirmwareString, firmware);
    QCOMPARE(m_record.FPGAversion, QStringLiteral("24061201"));
    QCOMPARE(m_record.SerialNumber, 1234);
    QVERIFY(m_state->FpgaUsable());
    QVERIFY(m_organ.isEmpty());
}

// A flow that goes on after the no-response procedure has closed the link
// reads nothing into the readouts and reports no second loss.
void TestIdentification::linkClosedAfterALossIsNotReportedAgain()
{
    int lost = 0;
    m_id->SetLinkLostHandler([&lost] { ++lost; });
    m_board->setPlugged(false);
    // Closes the device and marks the link unconnected, so ReadBoardInfo starts on a link that is
    // already shut.
    m_t->link->Ftdi()->closeDevice();
    TLinkTestAccess::SetConnected(*m_t->link, false);

    m_id->ReadBoardInfo();
    QCOMPARE(lost, 0);
    QVERIFY(m_t->host.lines.filter("##### Error").isEmpty());
    QCOMPARE(m_record.SerialNumber, 1234);
    // The closed link leaves the com object's error kind at noErr, unlike a loss met mid-flow.
    QCOMPARE(m_t->com->ErrorKind(), TErrorKind::noErr);
}

void TestIdentification::cancelStopsAtTheNextCheckPoint()
{
    // The user presses Cancel during the readiness wait after the reload.
    m_t->host.onWait = [this](int ms) {
        // Only the 250 ms wait raises cancel, and only once more than four lines have gone out, so
        // the earlier waits pass untouched.
        if (ms == 250 && m_engine->receivedLines().size() > 4)
            m_t->host.cancelFlag = 1;
    };
    m_id->ReadBoardInfo();
    // The FPGA version is read before the cancel point and is kept; the owner stays empty because
    // it was never read.
    QCOMPARE(m_record.FPGAversion, QStringLiteral("24061201"));
    // The previous identification's serial number stays.
    QCOMPARE(m_record.SerialNumber, 1234);
    QCOMPARE(m_record.Owner, QString());
    bool asked9952 = false;
    for (const auto& line : m_engine->receivedLines())
        asked9952 = asked9952 || line.text == "9952?";
    // The cancelled flow must never reach the 9952 query.
    QVERIFY(!asked9952);
}

void TestIdentification::firmwareReplyThatIsNoNumberRaises()
{
    // A board whose firmware answer carries words where the number belongs.
    auto device = std::make_shared<ScriptedDevice>();
    // The scripted device answers only the 253 and 254 queries, each 2 ms later on the test clock,
    // and puts words where the firmware number belongs.
    device->onWrite = [&](const QByteArray& bytes) {
        if (bytes == "253?\r")
            device->schedule("253=1\r", m_t->clock.nowMs() + 2);
        else if (bytes == "254?\r")
            device->schedule("254=abc [Ver, ZR5]\r", m_t->clock.nowMs() + 2);
    };
    // Replaces the library's backends, so the next device list holds only the scripted device.
    D2xxLibrary::instance().clearBackends();
    D2xxLibrary::instance().addBackend(std::make_shared<ScriptedBackend>(device));
    m_t->link->BuildDeviceList();
    m_t->link->OpenDevice(0);
    QVERIFY(m_t->link->Connected());
    QVERIFY_THROWS_EXCEPTION(EZr5Error, m_id->ReadBoardInfo());
    // Identification ended there: nothing after the firmware was asked.
    for (const auto& written : device->written)
        QVERIFY(written.bytes != "3?\r");
    // The firmware query is the last write, and only the opening status line reached the console.
    QCOMPARE(device->written.last().bytes, QByteArray("254?\r"));
    QCOMPARE(m_t->host.lines, QStringList{"Read info from ZR5..."});
}

void TestIdentification::confDisPrompts_data()
{
    QTest::addColumn<double>("firmware");
    QTest::addColumn<int>("boxes");
    // The prompt threshold matches the old-firmware warning: 3.55 shows both jumper boxes, 3.56
    // shows none.
    QTest::newRow("3.55") << 3.55 << 2;
    QTest::newRow("3.56") << 3.56 << 0;
}

void TestIdentification::confDisPrompts()
{
    QFETCH(double, firmware);
    QFETCH(int, boxes);
    m_record.FirmwareVersion = firmware;
    m_id->PromptInsertConfDis();
    m_id->PromptRemoveConfDis();
    QCOMPARE(int(m_prompter.messages.size()), boxes);
    if (boxes) {
        QCOMPARE(m_prompter.messages[0].text,
                 QStringLiteral("FPGA configuration is corrupted. Please insert CONF_DIS jumper "
                                "before continuing!"));
        QCOMPARE(m_prompter.messages[1].text,
                 QStringLiteral("Please remove CONF_DIS jumper and click OK when done!"));
    }
}

QTEST_GUILESS_MAIN(TestIdentification)
#include "tst_identification.moc"

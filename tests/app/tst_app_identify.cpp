/*
 * Drives the real main window against the simulated board on simulated time to check board
 * identification from three starts: the Advanced page's refresh button, the menu entry bound to
 * F8, and the rescan button's connect flow. init only prepares the board and writes the organ
 * table into the board's temporary directory; each test then sets board values or replaces the
 * backends before makeForm builds the window, so the window meets a board already in that state.
 * connectBoard opens the session's link on the board and shows the connected state. Checks read
 * the info box, the organ grid, the session's record and page model, the console and the lines the
 * board received.
 */
#include "BoardEngine.h"
#include "BoardWindow.h"
#include "D2xxLibrary.h"
#include "FakeClock.h"
#include "RecordingSound.h"
#include "ScriptedBackend.h"
#include "ScriptedDevice.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TAdvancedPage.h"
#include "TBoardInfoBox.h"
#include "TConsole.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TStringGrid.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Rows 2 to 4 are what identification writes; row 1 only that it stays.
const char kOrganTable[] = "Number,Name,Value,Editor,Max,Comment\n"
                           "430,\"Organ Model\",2,None,3,\"\"\n"
                           "477,\"Active Scan Core\",1,None,7,\"\"\n"
                           "481,\"Panel Input Pins\",47,None,255,\"\"\n"
                           "492,\"Analog Input Config\",3,None,3,\"\"\n";
// Row numbers count the grid's data rows from 1 in table order, so 430 is row 1 and 477, 481 and
// 492 are rows 2 to 4; column 2 is the Value column.
constexpr int kScanCoreRow = 2;
constexpr int kPanelPinsRow = 3;
constexpr int kAnalogRow = 4;
} // namespace

// "Refresh ZR5 Info", F8 and the connect flow's identification in the real
// main window, against the in-process simulated board on simulated time.
class TstAppIdentify : public QObject
{
    Q_OBJECT

private slots:
    // Builds no window; each test does that through makeForm once the board is set up as it needs.
    void init();
    void cleanup();

    void refreshShowsTheBoard_data();
    void refreshShowsTheBoard();
    void refreshByMenuOnlyWhileConnected_data();
    void refreshByMenuOnlyWhileConnected();
    void firmwareReplyThatIsNoNumberEndsWithABox();
    void refreshWithTheCablePulled();
    void connectIdentifiesAndReadsTheOrganPage();

private:
    // The old window is destroyed before its replacement is made, so the two never exist together
    // on one session.
    void makeForm();
    // QVERIFY inside this void helper returns only from the helper on failure; the failure is
    // still recorded, but the calling test goes on.
    void connectBoard();
    QStringList consoleLines() const { return m_form->ConsoleBox()->Lines(); }
    TBoardInfoBox* info() const { return m_form->BoardInfoBox(); }
    TStringGrid* organGrid() const { return m_form->PageArea()->OrganPage()->StringGrid1(); }
    QStringList sentLines() const { return m_sim->sentLines(); }

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppIdentify::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    WriteTestFile(m_sim->dir.filePath("zr5_organ_defaults.csv"), kOrganTable);
    m_prompter = ScriptedPrompter();
}

void TstAppIdentify::cleanup()
{
    m_form.reset();
    m_sim.reset();
}

void TstAppIdentify::makeForm()
{
    m_form.reset();
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
}

void TstAppIdentify::connectBoard()
{
    QVERIFY(m_sim->open(m_session->Link()));
    m_form->ShowConnectedState();
}

void TstAppIdentify::refreshShowsTheBoard_data()
{
    QTest::addColumn<QString>("fpga");
    QTest::addColumn<int>("scanCore");
    QTest::addColumn<QString>("scanText");
    QTest::addColumn<bool>("uploads");
    // Where identification leaves the organ page's selection.
    QTest::addColumn<int>("selectedRow");

    // In the first and last two rows the FPGA version is usable, so the two production rows are
    // read and the selection ends on the last of them, the analog row.
    QTest::newRow("valid board") << "24061201" << 2 << "FatarScan" << true << kAnalogRow;
    // 481 and 492 are not read then, so the scan core row stays selected.
    QTest::newRow("no FPGA configuration")
        << "00000000" << 1 << "MIDI input" << false << kScanCoreRow;
    // Scan core 9 is shown in the combo as "Update ALL" rather than as a scan type.
    QTest::newRow("scan core 9 means all") << "24061201" << 9 << "Update ALL" << true << kAnalogRow;
    // Scan core 12 matches no combo entry, so the combo's text is empty while the summary still
    // prints the empty name.
    QTest::newRow("scan core the list lacks") << "24061201" << 12 << "" << true << kAnalogRow;
}

void TstAppIdentify::refreshShowsTheBoard()
{
    QFETCH(QString, fpga);
    QFETCH(int, scanCore);
    QFETCH(QString, scanText);
    QFETCH(bool, uploads);
    QFETCH(int, selectedRow);
    BoardEngine& board = m_sim->board->engine();
    board.options().fpgaVersion = fpga;
    board.options().serialNumber = 4711;
    board.options().owner = QStringLiteral("Jane Organist");
    // All values are put into the board before makeForm, so the first readouts of the new window
    // already come from them.
    board.setValue(BoardEngine::kScanCoreParam, scanCore, true);
    board.setValue(481, 165, true);
    board.setValue(492, 1, true);
    makeForm();
    connectBoard();
    // This line must be gone after the refresh, which shows the console is cleared before
    // identification writes.
    m_form->Console().ConsoleLine(QStringLiteral("before the refresh"));

    QTest::mouseClick(m_form->PageArea()->AdvancedPage()->BtnRefresh(), Qt::LeftButton);

    // The firmware version, 3.74, is what the simulated board reports by default; nothing here
    // sets it.
    QCOMPARE(info()->EditFirmwareVersion()->text(), QStringLiteral("3.74"));
    QCOMPARE(info()->FPGAversion()->text(), fpga);
    QCOMPARE(info()->EditSerialNumber()->text(), QStringLiteral("4711"));
    QCOMPARE(info()->EditUserName()->text(), QStringLiteral("Jane Organist"));
    QCOMPARE(info()->ComboBoxScanDetected()->currentText(), scanText);
    QCOMPARE(m_session->ZR5Record().Owner, QStringLiteral("Jane Organist"));
    TAdvancedPage* advanced = m_form->PageArea()->AdvancedPage();
    QCOMPARE(advanced->BtnScanCore()->isEnabled(), uploads);
    QCOMPARE(advanced->BtnDSP()->isEnabled(), uploads);

    // The organ page shows the scan core, and the two production rows only
    // when the FPGA is usable; the grid shows what the table holds.
    QCOMPARE(organGrid()->Cell(2, kScanCoreRow), QString::number(scanCore));
    // Without a usable FPGA the grid keeps the table's own 47 and 3; with one it shows the board's
    // 165 and 1.
    QCOMPARE(organGrid()->Cell(2, kPanelPinsRow), QString(uploads ? "165" : "47"));
    QCOMPARE(organGrid()->Cell(2, kAnalogRow), QString(uploads ? "1" : "3"));
    QCOMPARE(m_session->Pages().organ().cell(2, kScanCoreRow), QString::number(scanCore));
    QCOMPARE(organGrid()->Cell(2, 1), QStringLiteral("2"));
    // The organ grid's current row is where identification's last write left it.
    QCOMPARE(organGrid()->Row(), selectedRow);

    // The console was emptied first and ends with the summary of the boxes.
    const QStringList lines = consoleLines();
    QVERIFY(!lines.contains("before the refresh"));
    QCOMPARE(lines.value(0), QStringLiteral("Read info from ZR5..."));
    QCOMPARE(lines.value(1), QStringLiteral("Found Firmware \"ZR5 Firmware 3.74\" on ZR5"));
    // The warning is printed exactly when the FPGA version makes uploads unusable, and is absent
    // otherwise.
    QCOMPARE(lines.contains("##### Warning: Update FPGA first and insert CONF_DIS JP if requested"),
             !uploads);
    // The summary is the console's last ten lines, empty lines included; the scan type's name is
    // followed by the number 23 from the simulated board.
    const QStringList summary{"",
                              "Customer Name: Jane Organist",
                              "Serial Number: 4711",
                              "Firmware Version: ZR5 Firmware 3.74 #3.74",
                              "FPGA Version: #" + fpga,
                              "Scan Version: " + scanText + " #23",
                              "",
                              "",
                              "Done.",
                              ""};
    // Makes sure the console holds at least as many lines as the summary before its tail is
    // compared with it.
    QVERIFY(lines.size() >= summary.size());
    QCOMPARE(lines.mid(lines.size() - summary.size()), summary);
    QVERIFY(m_prompter.messages.isEmpty());
}

void TstAppIdentify::refreshByMenuOnlyWhileConnected_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("not connected") << false;
}

void TstAppIdentify::refreshByMenuOnlyWhileConnected()
{
    QFETCH(bool, connected);
    makeForm();
    if (connected)
        connectBoard();
    // Received lines and console are cleared after connecting, so only what the menu entry itself
    // caused is checked.
    m_sim->board->engine().clearReceived();
    m_form->Console().ClearConsole();
    const QString serialBefore = info()->EditSerialNumber()->text();

    m_form->MainMenu1()->RefreshInfo1()->trigger();

    // The menu entry is expected to carry F8 as its shortcut.
    QCOMPARE(m_form->MainMenu1()->RefreshInfo1()->shortcut(), QKeySequence(Qt::Key_F8));
    if (connected) {
        // Serial number 1234 is the simulated board's default, so seeing it shows the menu entry
        // read the board.
        QVERIFY(sentLines().contains("9990?"));
        QCOMPARE(info()->EditSerialNumber()->text(), QStringLiteral("1234"));
        QCOMPARE(consoleLines().value(consoleLines().size() - 2), QStringLiteral("Done."));
    } else {
        // Unconnected, the menu entry sends nothing, writes nothing to the console and leaves the
        // serial number box as it was.
        QVERIFY(sentLines().isEmpty());
        QVERIFY(consoleLines().isEmpty());
        QCOMPARE(info()->EditSerialNumber()->text(), serialBefore);
    }
}

void TstAppIdentify::firmwareReplyThatIsNoNumberEndsWithABox()
{
    // A board whose firmware answer carries words where the number belongs.
    auto device = std::make_shared<ScriptedDevice>();
    // The scripted device answers only these two queries, each 2 ms later on the simulated clock;
    // any other write gets no reply.
    device->onWrite = [&](const QByteArray& bytes) {
        if (bytes == "253?\r")
            device->schedule("253=1\r", m_sim->clock.nowMs() + 2);
        else if (bytes == "254?\r")
            device->schedule("254=abc [Ver, ZR5]\r", m_sim->clock.nowMs() + 2);
    };
    // The library's backends are replaced so that the window's connection finds only this scripted
    // device.
    D2xxLibrary::instance().clearBackends();
    D2xxLibrary::instance().addBackend(std::make_shared<ScriptedBackend>(device));
    makeForm();
    connectBoard();
    const QString firmwareBefore = info()->EditFirmwareVersion()->text();

    QTest::mouseClick(m_form->PageArea()->AdvancedPage()->BtnRefresh(), Qt::LeftButton);

    // A single error box is the only prompt the bad firmware reply raises.
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages[0].icon, Prompter::Icon::Error);
    // Ended at the firmware: no summary, no "Done.", the boxes untouched.
    QCOMPARE(consoleLines(), QStringList{"Read info from ZR5..."});
    QCOMPARE(info()->EditFirmwareVersion()->text(), firmwareBefore);
    // The firmware query is the last thing written, so identification stopped at that reply.
    QCOMPARE(device->written.last().bytes, QByteArray("254?\r"));
    // The program goes on: the next refresh asks again.
    device->written.clear();
    QTest::mouseClick(m_form->PageArea()->AdvancedPage()->BtnRefresh(), Qt::LeftButton);
    QCOMPARE(device->written.last().bytes, QByteArray("254?\r"));
    QCOMPARE(m_prompter.messages.size(), 2);
}

void TstAppIdentify::refreshWithTheCablePulled()
{
    makeForm();
    connectBoard();
    QTest::mouseClick(m_form->PageArea()->AdvancedPage()->BtnRefresh(), Qt::LeftButton);
    QCOMPARE(info()->EditSerialNumber()->text(), QStringLiteral("1234"));
    // Unplugging after a good refresh lets the test check that those readouts survive the failed
    // one.
    m_sim->board->setPlugged(false);

    QTest::mouseClick(m_form->PageArea()->AdvancedPage()->BtnRefresh(), Qt::LeftButton);

    // The last readouts stay, the loss is said, and nothing ends as done.
    QCOMPARE(info()->EditSerialNumber()->text(), QStringLiteral("1234"));
    QCOMPARE(info()->EditFirmwareVersion()->text(), QStringLiteral("3.74"));
    const QStringList lines = consoleLines();
    QVERIFY(lines.contains("##### Error: Connection to ZR5 lost - board info not read"));
    QVERIFY(lines.filter("Update FPGA first").isEmpty());
    QVERIFY(!lines.contains("Done."));
    QCOMPARE(m_prompter.messages.size(), 1);
    // The lost connection leaves the link closed and the rescan button visible for the next try.
    QVERIFY(!m_session->Link().Connected());
    QVERIFY(m_form->findChild<QPushButton*>("BtnRescan")->isVisibleTo(m_form.get()));
}

void TstAppIdentify::connectIdentifiesAndReadsTheOrganPage()
{
    BoardEngine& board = m_sim->board->engine();
    // Organ model 1 and scan core 5 differ from the table's values, so the grid and record show
    // what the board held.
    board.setValue(430, 1, true);
    board.setValue(BoardEngine::kScanCoreParam, 5, true);
    makeForm();
    // The Upper tab is shown first, so finding the Organ tab current afterwards shows the connect
    // flow switched to it.
    m_form->PageArea()->PageControl1()->setCurrentIndex(TPageArea::UpperTab);

    // The rescan button starts the whole connect flow, identification included, with no dialog.
    QTest::mouseClick(m_form->findChild<QPushButton*>("BtnRescan"), Qt::LeftButton);

    QVERIFY(m_session->Link().Connected());
    QCOMPARE(info()->EditFirmwareVersion()->text(), QStringLiteral("3.74"));
    QCOMPARE(info()->ComboBoxScanDetected()->currentText(), QStringLiteral("Scan16/61"));
    // The Organ page was shown and read after the identification.
    QCOMPARE(m_form->PageArea()->PageControl1()->currentIndex(), int(TPageArea::OrganTab));
    QCOMPARE(organGrid()->Cell(2, 1), QStringLiteral("1"));
    QCOMPARE(m_session->ZR5Record().ScanCore, 5);
    const QStringList lines = consoleLines();
    // The summary's customer line must come before the page read, which shows identification ran
    // first.
    const qsizetype summary = lines.indexOf("Customer Name: Brackwell");
    const qsizetype read = lines.indexOf("Reading all page parameters...");
    QVERIFY(summary > 0);
    QVERIFY(read > summary);
    // The console ends with an empty line, "Done." and another empty line, as after a refresh.
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{"", "Done.", ""}));
}

QTEST_MAIN(TstAppIdentify)
#include "tst_app_identify.moc"

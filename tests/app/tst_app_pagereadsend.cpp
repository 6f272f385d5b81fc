/*
 * Drives page reads and sends in the main window against a simulated board and checks the results.
 * init writes default organ, rotary and MIDI CC tables into the simulated board's temporary
 * folder, then builds and shows the window on that folder with a scripted prompter and a recording
 * sound. Each test connects, picks a tab, presses Get or Send Params or triggers a menu item, then
 * compares the session's page table, the grid on screen, the console lines and the lines the board
 * received. afterThirdRow hooks the progress bar so that a cancel, a cable pull or a tab click can
 * land in the middle of an operation. connectBoard must run before the action under test, because
 * it clears the board's received lines and the console.
 */
#include "BoardEngine.h"
#include "BoardWindow.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TAdvancedPage.h"
#include "TConsole.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TLowerPage.h"
#include "TMainMenu.h"
#include "TMidiCCPage.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TProgressBox.h"
#include "TRotaryPage.h"
#include "TSession.h"
#include "TStringGrid.h"
#include "TUpperPage.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// Two rotary rows, 600 and 601, with 48 and 200 in the Value column. A read replaces column 2 with
// what the board holds, so with 600=17 on the board the rows read 17 and 0.
const char kRotaryTable[] = "Number,Name,Value\n"
                            "600,\"Cab1 Horn Slow Speed\",48\n"
                            "601,\"Cab1 Horn Fast Speed\",200\n";
// Three MIDI CC rows, 3000 to 3002, where column 2 is the Target. A send writes these targets,
// which is why the send test finds 907 at 3001 and 401 at 3002; a read with 3001=919 on the board
// turns the rows into 0, 919, 0.
const char kMidiCCTable[] = "Number,Controller,Target,\"Target Name\"\n"
                            "3000,\"CC 0 Bank Select\",0,\"(not assigned)\"\n"
                            "3001,\"CC 1 Modulation\",907,\"Leslie Fast\"\n"
                            "3002,\"CC 2 Breath\",401,\"Upper 16'\"\n";

// The whole console after a finished read, blank lines included; tests compare the full list, so
// any extra or missing line fails.
const QStringList kReadDone{"Reading all page parameters...", "", "Done.", ""};
const QStringList kSendDone{"Writing all page parameters...", "", "Done.", ""};

// How a tab comes to be shown.
enum How
{
    Click,
    // Key starts on the tab just before the one wanted and presses the Right arrow on the tab bar.
    Key,
    // Code calls setCurrentIndex directly, with no user input behind it.
    Code
};
} // namespace

using Values = QMap<int, int>; // parameter -> value

// "Get Params", "Send Params", F5, F6 and the change of tab in the real main
// window, with the in-process simulated board on simulated time.
class TstAppPageReadSend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readFillsTheTablePage_data();
    void readFillsTheTablePage();
    void readFillsThePresetPage_data();
    void readFillsThePresetPage();
    void cancelLeavesLaterRowsAndPrintsNoDone();
    void sendIsNonVolatileWhateverTheBoxSays_data();
    void sendIsNonVolatileWhateverTheBoxSays();
    void choosingATab_data();
    void choosingATab();
    void pageButtonsFollowTheTab();
    void menuKeysOnTabsWithoutParameters_data();
    void menuKeysOnTabsWithoutParameters();
    void cablePulledMidPage_data();
    void cablePulledMidPage();
    void lateReplyLeavesTheRowAndWarns();
    void verboseShowsAnEditsReplyOnce();
    void tabChosenDuringAnOperationHidesWhatItDoesNotShow();
    void pageOutWithACellBeingTypedChecksTheTypedValue_data();
    void pageOutWithACellBeingTypedChecksTheTypedValue();

private:
    // Opens the simulated link and shows the window as connected, then clears what the board
    // received and the console, so tests see only the traffic and output of the action under test.
    void connectBoard();
    // The board holds 50 + the last digit in each organ row's parameter.
    void connectWithOrganValues();
    // Runs action as the page's third row is done.
    void afterThirdRow(const std::function<void()>& action);
    // The window is built on m_sim->dir, so default tables written here are the ones it loads.
    void writeFile(const QString& name, const QByteArray& text)
    {
        WriteTestFile(m_sim->dir.filePath(name), text);
    }
    void clickTab(int tab);
    QStringList consoleLines() const { return m_form->ConsoleBox()->Lines(); }
    QStringList sentLines() const { return m_sim->sentLines(); }
    TPageArea* area() const { return m_form->PageArea(); }
    TStringGrid* grid(int tab) const;
    TPageTable& table(int tab);

    // Owns the temporary folder and the simulated board; cleanup destroys it only after the
    // window.
    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppPageReadSend::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    writeFile("zr5_organ_defaults.csv", kFiveRowOrganTable);
    writeFile("zr5_rotary_defaults.csv", kRotaryTable);
    writeFile("zr5_midi_cc_defaults.csv", kMidiCCTable);
    // A fresh prompter and sound for each test, so queued file names and recorded messages from an
    // earlier test cannot leak in.
    m_prompter = ScriptedPrompter();
    m_sound = RecordingSound();
    // MakeBoardWindow is given m_session as well, and the tests read m_session from here on.
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
    m_form->show();
    // Clicks on the tab bar use real tab rectangles, which need the window exposed on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstAppPageReadSend::cleanup()
{
    // The window goes before the simulated board it may still be linked to.
    m_form.reset();
    m_sim.reset();
}

void TstAppPageReadSend::connectBoard()
{
    QVERIFY(m_sim->open(m_session->Link()));
    m_form->ShowConnectedState();
    m_sim->board->engine().clearReceived();
    m_form->Console().ClearConsole();
}

void TstAppPageReadSend::connectWithOrganValues()
{
    // Organ row parameters 430, 431, 432, 477 and 478 get 50, 51, 52, 57 and 58.
    for (int param : {430, 431, 432, 477, 478})
        m_sim->board->engine().setValue(param, 50 + param % 10, true);
    connectBoard();
    // Set after connecting so that a test can tell whether the read replaced it: a read that
    // reaches 477 makes it 57, and one stopped earlier leaves 3.
    m_session->ZR5Record().ScanCore = 3;
}

void TstAppPageReadSend::afterThirdRow(const std::function<void()>& action)
{
    // The lambda holds its own copy of action, so the caller's function object may go away. The
    // connection stays for the rest of the test and fires at every change of the progress bar to
    // 2, not only the first.
    connect(m_form->ProgressBox()->TransferProgress(), &QProgressBar::valueChanged, this,
            [action](int position) {
                if (position == 2)
                    action();
            });
}

void TstAppPageReadSend::clickTab(int tab)
{
    QTabBar* bar = area()->PageControl1()->tabBar();
    // A failing QCOMPARE returns only from this helper, so the calling test goes on after a failed
    // tab click while the failure stays recorded.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    QCOMPARE(area()->PageControl1()->currentIndex(), tab);
}

TStringGrid* TstAppPageReadSend::grid(int tab) const
{
    // Any tab other than Organ and Rotary maps to the MIDI CC grid, so only those three tabs make
    // sense here.
    switch (tab) {
    case TPageArea::OrganTab:
        return area()->OrganPage()->StringGrid1();
    case TPageArea::RotaryTab:
        return area()->RotaryPage()->StringGrid2();
    default:
        return area()->MidiCCPage()->StringGrid3();
    }
}

TPageTable& TstAppPageReadSend::table(int tab)
{
    // Same tab mapping as grid(), but it returns the session's page table rather than the widget
    // that shows it.
    switch (tab) {
    case TPageArea::OrganTab:
        return m_session->Pages().organ();
    case TPageArea::RotaryTab:
        return m_session->Pages().rotary();
    default:
        return m_session->Pages().midiCC();
    }
}

void TstAppPageReadSend::readFillsTheTablePage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<Values>("board");
    QTest::addColumn<QStringList>("column2");
    QTest::addColumn<int>("scanCore");

    // The organ rows are 430, 431, 432, 477 and 478. The board holds 3, 99 and 6 for three of them
    // and nothing for the rest, giving 3, 99, 0, 6, 0; the scan core takes 6 from 477.
    QTest::newRow("organ, scan core taken")
        << int(TPageArea::OrganTab) << Values{{430, 3}, {431, 99}, {477, 6}}
        << QStringList{"3", "99", "0", "6", "0"} << 6;
    // Only the organ page refreshes the record's scan core.
    QTest::newRow("rotary") << int(TPageArea::RotaryTab) << Values{{600, 17}, {477, 6}}
                            << QStringList{"17", "0"} << 0;
    // 919 read from 3001 replaces the default target 907; 3000 and 3002 read 0.
    QTest::newRow("MIDI CC") << int(TPageArea::MidiCCTab) << Values{{3001, 919}}
                             << QStringList{"0", "919", "0"} << 0;
}

void TstAppPageReadSend::readFillsTheTablePage()
{
    QFETCH(int, tab);
    QFETCH(Values, board);
    QFETCH(QStringList, column2);
    QFETCH(int, scanCore);
    for (auto it = board.begin(); it != board.end(); ++it)
        m_sim->board->engine().setValue(it.key(), it.value(), true);
    connectBoard();
    // The tab is set from code, which the choosingATab cases show sends nothing, so every line the
    // board receives comes from the read.
    area()->PageControl1()->setCurrentIndex(tab);
    // Cleared after connecting so that any scan core seen at the end comes from this read.
    m_session->ZR5Record().ScanCore = 0;

    QTest::mouseClick(area()->ReadAll(), Qt::LeftButton);

    // Both the session table and the grid on screen must carry each value; rows start at 1.
    for (int row = 1; row <= column2.size(); ++row) {
        QCOMPARE(table(tab).cell(2, row), column2[row - 1]);
        QCOMPARE(grid(tab)->Cell(2, row), column2[row - 1]);
    }
    QCOMPARE(m_session->ZR5Record().ScanCore, scanCore);
    QCOMPARE(consoleLines(), kReadDone);
    // The progress bar is back at 0 once the read ends.
    QCOMPARE(m_form->ProgressBox()->TransferProgress()->value(), 0);
    // One query per row and nothing else.
    QCOMPARE(sentLines().size(), column2.size());
}

void TstAppPageReadSend::readFillsThePresetPage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("firstParam");
    QTest::addColumn<QString>("select");
    // Upper presets start at parameter 1000 and lower presets at 1256, with 256 entries each; the
    // select line tells the board which preset the page is on.
    QTest::newRow("upper") << int(TPageArea::UpperTab) << 1000 << "413=2!";
    QTest::newRow("lower") << int(TPageArea::LowerTab) << 1256 << "414=2!";
}

void TstAppPageReadSend::readFillsThePresetPage()
{
    QFETCH(int, tab);
    QFETCH(int, firstParam);
    QFETCH(QString, select);
    const bool upper = tab == TPageArea::UpperTab;
    // Drawbar 0 of preset 2, and the last entry of all.
    m_sim->board->engine().setValue(firstParam + 2 * 16, 77, true);
    m_sim->board->engine().setValue(firstParam + 255, 5, true);
    connectBoard();
    area()->PageControl1()->setCurrentIndex(tab);
    QComboBox* presets = upper ? area()->UpperPage()->ComboBoxUpperPreset()
                               : area()->LowerPage()->ComboBoxLowerPreset();
    // Setting the list from code sends nothing, so the select line seen first comes from the read.
    presets->setCurrentIndex(2);

    QTest::mouseClick(area()->ReadAll(), Qt::LeftButton);

    const QStringList sent = sentLines();
    // The read sends the select line, then asks for each of the 256 parameters in order, for
    // example 1000? to 1255? for upper.
    QCOMPARE(sent.value(0), select);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(sent.value(1 + i), QString::number(firstParam + i) + "?");
    // Showing the preset moves its drawbar, which the board hears at once.
    QCOMPARE(sent.mid(257), QStringList{QString::number(upper ? 401 : 416) + "=77!"});
    TPresetTable& presetTable =
        upper ? m_session->Pages().upperPresets() : m_session->Pages().lowerPresets();
    QCOMPARE(presetTable.entry(2, 0), 77);
    QCOMPARE(presetTable.entry(15, 15), 5);
    // The preset chosen is shown again from the new table.
    QSlider* drawbar =
        upper ? area()->UpperPage()->TrackBarU(0) : area()->LowerPage()->TrackBarL(0);
    QCOMPARE(drawbar->value(), 77);
    QCOMPARE(consoleLines(), kReadDone);
}

void TstAppPageReadSend::cancelLeavesLaterRowsAndPrintsNoDone()
{
    connectWithOrganValues();
    // The user presses Cancel while the third row is being read.
    afterThirdRow(
        [this] { QTest::mouseClick(m_form->ProgressBox()->BtnCancel(), Qt::LeftButton); });

    QTest::mouseClick(area()->ReadAll(), Qt::LeftButton);

    TStringGrid* organ = grid(TPageArea::OrganTab);
    // The cancel lands while the third row is done, so rows 1 to 3 hold what the board sent and
    // rows 4 and 5 keep the table's 1 and 4. 477 is never asked, which leaves the scan core at 3.
    const QStringList expected{"50", "51", "52", "1", "4"};
    for (int row = 1; row <= expected.size(); ++row) {
        QCOMPARE(table(TPageArea::OrganTab).cell(2, row), expected[row - 1]);
        QCOMPARE(organ->Cell(2, row), expected[row - 1]);
    }
    QCOMPARE(m_session->ZR5Record().ScanCore, 3);
    QVERIFY(!consoleLines().contains("Done."));
    // Only the three rows asked before the cancel reached the board.
    QCOMPARE(sentLines().size(), 3);
}

void TstAppPageReadSend::sendIsNonVolatileWhateverTheBoxSays_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("firstParam");
    QTest::addColumn<int>("count");
    // MIDI CC writes its three targets, starting at 3000.
    QTest::newRow("MIDI CC targets") << int(TPageArea::MidiCCTab) << 3000 << 3;
    // All 256 entries of the side shown, without a preset choice.
    QTest::newRow("upper presets") << int(TPageArea::UpperTab) << 1000 << 256;
    QTest::newRow("lower presets") << int(TPageArea::LowerTab) << 1256 << 256;
}

void TstAppPageReadSend::sendIsNonVolatileWhateverTheBoxSays()
{
    QFETCH(int, tab);
    QFETCH(int, firstParam);
    QFETCH(int, count);
    connectBoard();
    // CheckboxEEwrite is cleared, yet each write must still be stored as non-volatile on the
    // board.
    area()->CheckboxEEwrite()->setChecked(false);
    area()->PageControl1()->setCurrentIndex(tab);

    QTest::mouseClick(area()->SendAll(), Qt::LeftButton);

    BoardEngine& board = m_sim->board->engine();
    QStringList writes;
    for (const QString& line : sentLines()) {
        // Lines ending in ! are writes, and lines starting with wen are left out. section keeps
        // the number before =, so 3001=907! gives 3001.
        if (line.endsWith('!') && !line.startsWith("wen"))
            writes << line.section('=', 0, 0);
    }
    QCOMPARE(writes.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(writes[i], QString::number(firstParam + i));
        // The failing parameter is printed with the message.
        QVERIFY2(board.isNonVolatile(firstParam + i), qPrintable(writes[i]));
    }
    if (tab == TPageArea::MidiCCTab) {
        // The targets sent come from the table's Target column.
        QCOMPARE(board.value(3001), 907);
        QCOMPARE(board.value(3002), 401);
    }
    QCOMPARE(consoleLines(), kSendDone);
}

void TstAppPageReadSend::choosingATab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("how");
    QTest::addColumn<QStringList>("sent");

    // The lower list is set to 4 and the upper list to 7 below, so a user's choice of tab sends
    // that tab's preset select: 414=4! or 413=7!.
    QTest::newRow("lower, connected")
        << int(TPageArea::LowerTab) << true << int(Click) << QStringList{"414=4!"};
    QTest::newRow("upper, connected")
        << int(TPageArea::UpperTab) << true << int(Click) << QStringList{"413=7!"};
    QTest::newRow("lower by arrow key")
        << int(TPageArea::LowerTab) << true << int(Key) << QStringList{"414=4!"};
    // Without a link nothing is sent, and the page buttons stay disabled.
    QTest::newRow("lower, not connected")
        << int(TPageArea::LowerTab) << false << int(Click) << QStringList{};
    QTest::newRow("rotary, connected")
        << int(TPageArea::RotaryTab) << true << int(Click) << QStringList{};
    // Showing a tab from code (as the connect flow does) is no choice.
    QTest::newRow("lower by code")
        << int(TPageArea::LowerTab) << true << int(Code) << QStringList{};
}

void TstAppPageReadSend::choosingATab()
{
    QFETCH(int, tab);
    QFETCH(bool, connected);
    QFETCH(int, how);
    QFETCH(QStringList, sent);
    if (connected)
        connectBoard();
    area()->UpperPage()->ComboBoxUpperPreset()->setCurrentIndex(7);
    area()->LowerPage()->ComboBoxLowerPreset()->setCurrentIndex(4);
    QTabWidget* tabs = area()->PageControl1();
    // For the arrow key the test starts on the tab just before, so Right lands on the wanted tab.
    if (how == Key)
        tabs->setCurrentIndex(tab - 1);
    // Cleared after the presets and the starting tab are set, so only the choice under test
    // counts.
    m_sim->board->engine().clearReceived();

    if (how == Click)
        clickTab(tab);
    else if (how == Key)
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    else
        tabs->setCurrentIndex(tab);

    QCOMPARE(tabs->currentIndex(), tab);
    QStringList live;
    for (const QString& line : sentLines()) {
        // Only preset select lines count; any other traffic is ignored.
        if (line.startsWith("413=") || line.startsWith("414="))
            live << line;
    }
    QCOMPARE(live, sent);
    // For a tab shown from code, the buttons' enabled state is not checked.
    if (how != Code) {
        QCOMPARE(area()->ReadAll()->isEnabled(), connected);
        QCOMPARE(area()->SendAll()->isEnabled(), connected);
    }
}

void TstAppPageReadSend::pageButtonsFollowTheTab()
{
    connectBoard();
    const QList<QWidget*> buttons{area()->SendAll(), area()->ReadAll(), area()->CheckboxEEwrite()};

    // Advanced and Factory have no page parameters, so Send, Read and the EE write box are hidden
    // there.
    clickTab(TPageArea::AdvancedTab);
    for (QWidget* button : buttons)
        QVERIFY2(button->isHidden(), qPrintable(button->objectName()));
    clickTab(TPageArea::FactoryTab);
    for (QWidget* button : buttons)
        QVERIFY2(button->isHidden(), qPrintable(button->objectName()));

    clickTab(TPageArea::MidiCCTab);
    for (QWidget* button : buttons)
        QVERIFY2(!button->isHidden(), qPrintable(button->objectName()));
    QVERIFY(area()->ReadAll()->isEnabled());
    // The MIDI CC page shows the page buttons but not ScrollBar1 or ComboBox1.
    QVERIFY(area()->ScrollBar1()->isHidden());
    QVERIFY(area()->ComboBox1()->isHidden());
}

void TstAppPageReadSend::menuKeysOnTabsWithoutParameters_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("send");
    QTest::newRow("F5 on Advanced") << int(TPageArea::AdvancedTab) << false;
    QTest::newRow("F6 on Advanced") << int(TPageArea::AdvancedTab) << true;
    QTest::newRow("F5 on Factory") << int(TPageArea::FactoryTab) << false;
}

void TstAppPageReadSend::menuKeysOnTabsWithoutParameters()
{
    QFETCH(int, tab);
    QFETCH(bool, send);
    connectBoard();
    clickTab(tab);
    m_sim->board->engine().clearReceived();
    TMainMenu* menu = m_form->MainMenu1();
    QAction* item = send ? menu->SendParamsfromPage() : menu->ReadParamstoPage();
    // The menu items carry F5 and F6, so triggering them stands for pressing the keys.
    QCOMPARE(item->shortcut(), QKeySequence(send ? Qt::Key_F6 : Qt::Key_F5));

    item->trigger();

    // On a tab without parameters the console still reports the operation as done, while the board
    // receives nothing.
    QCOMPARE(consoleLines(), send ? kSendDone : kReadDone);
    QVERIFY(sentLines().isEmpty());
}

void TstAppPageReadSend::cablePulledMidPage_data()
{
    QTest::addColumn<bool>("send");
    QTest::addColumn<QString>("stopped");
    QTest::newRow("Get Params") << false
                                << "##### Error: Connection to ZR5 lost - page read stopped";
    QTest::newRow("Send Params") << true
                                 << "##### Error: Connection to ZR5 lost - page send stopped";
}

void TstAppPageReadSend::cablePulledMidPage()
{
    QFETCH(bool, send);
    QFETCH(QString, stopped);
    connectWithOrganValues();
    // The cable comes out once the third row is done.
    afterThirdRow([this] { m_sim->board->setPlugged(false); });

    // The same setup serves read and send; the pull fires inside the operation when the progress
    // bar reaches 2.
    QTest::mouseClick(send ? area()->SendAll() : area()->ReadAll(), Qt::LeftButton);

    const QStringList lines = consoleLines();
    QVERIFY2(lines.contains(stopped), qPrintable(lines.join('|')));
    QVERIFY(lines.contains("##### Error: No response from FTDI cable or ZR5 USB extension!"));
    QVERIFY(!lines.contains("Done."));
    // Exactly one message box and one sound, not one for each remaining row.
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY(m_prompter.messages[0].text.startsWith("No response from FTDI cable"));
    QCOMPARE(m_sound.played, QStringList{"ding.wav"});
    // The record's ComPort drops to -1 once the link is lost.
    QCOMPARE(m_session->ZR5Record().ComPort, -1);
    // The window shows the link as it is: gone.
    QVERIFY(!m_session->Link().Connected());
    QVERIFY(!area()->ReadAll()->isEnabled());
    QVERIFY(!area()->SendAll()->isEnabled());
    // Rows after the pull keep what they had, in the table and on screen.
    const QStringList expected =
        send ? QStringList{"0", "20", "12", "1", "4"} : QStringList{"50", "51", "52", "1", "4"};
    // A send leaves the table as it was, at 0, 20, 12, 1, 4. A read fills rows 1 to 3 with 50, 51
    // and 52 before the pull. Either way, rows 4 and 5 keep 1 and 4.
    for (int row = 1; row <= expected.size(); ++row) {
        QCOMPARE(table(TPageArea::OrganTab).cell(2, row), expected[row - 1]);
        QCOMPARE(grid(TPageArea::OrganTab)->Cell(2, row), expected[row - 1]);
    }
    // 477 sits on row 4, after the pull, so the scan core keeps 3.
    QCOMPARE(m_session->ZR5Record().ScanCore, 3);

    // F5 and F6 now do nothing at all.
    m_form->MainMenu1()->ReadParamstoPage()->trigger();
    m_form->MainMenu1()->SendParamsfromPage()->trigger();
    // The console is unchanged, line for line.
    QCOMPARE(consoleLines(), lines);
}

void TstAppPageReadSend::lateReplyLeavesTheRowAndWarns()
{
    // The board stops for 0.7 s at the question of 431; its answer comes
    // while 432 is asked.
    m_sim->board->engine().options().pauseOnceAt = 431;
    m_sim->board->engine().options().pauseMs = 700;
    connectWithOrganValues();

    QTest::mouseClick(area()->ReadAll(), Qt::LeftButton);

    // 431's answer arrives late and is not taken for 432. Row 2 keeps its 20, row 3 gets 52, and
    // rows 4 and 5 read 57 and 58.
    const QStringList expected{"50", "20", "52", "57", "58"};
    for (int row = 1; row <= expected.size(); ++row)
        QCOMPARE(grid(TPageArea::OrganTab)->Cell(2, row), expected[row - 1]);
    // There are no Done. lines; the warning counts the one parameter that did not answer.
    QCOMPARE(consoleLines(),
             (QStringList{"Reading all page parameters...",
                          "##### Warning: 1 parameter did not answer and keeps its previous "
                          "value"}));
    // The rows that answered are taken as a finished read takes them.
    QCOMPARE(m_session->ZR5Record().ScanCore, 57);
    // A late reply does not drop the link.
    QVERIFY(m_session->Link().Connected());
}

void TstAppPageReadSend::verboseShowsAnEditsReplyOnce()
{
    connectBoard();
    clickTab(TPageArea::UpperTab);
    // Verbose is turned on after the tab click and the console cleared after that, so only the
    // edit's reply is printed.
    m_form->PageArea()->AdvancedPage()->CheckVerbose()->setChecked(true);
    m_form->Console().ClearConsole();

    // Moving upper drawbar 0 writes 401 at once.
    area()->UpperPage()->TrackBarU(0)->setValue(77);

    // The raw reply once, and no empty line from its CR.
    QCOMPARE(consoleLines(), QStringList{"401=77"});
    QCOMPARE(sentLines().last(), QStringLiteral("401=77!"));
}

void TstAppPageReadSend::tabChosenDuringAnOperationHidesWhatItDoesNotShow()
{
    connectBoard();
    clickTab(TPageArea::RotaryTab);
    TStringGrid* rotary = grid(TPageArea::RotaryTab);
    // Clicking a value cell on the rotary page shows ScrollBar1, which must be visible before the
    // read for the test to mean anything.
    QTest::mouseClick(rotary->viewport(), Qt::LeftButton, {}, rotary->CellRect(2, 1).center());
    QVERIFY(!area()->ScrollBar1()->isHidden());
    // The user goes to the Advanced tab while the rotary page is read.
    connect(m_form->ProgressBox()->TransferProgress(), &QProgressBar::valueChanged, this,
            [this](int position) {
                // At the second row of the read, the user clicks the Advanced tab.
                if (position == 1)
                    clickTab(TPageArea::AdvancedTab);
            });

    QTest::mouseClick(area()->ReadAll(), Qt::LeftButton);

    QCOMPARE(consoleLines(), kReadDone);
    // Left over the Advanced tab, the rotary slider would still write to the
    // rotary page and the board; the page buttons do not belong there.
    QVERIFY(area()->ScrollBar1()->isHidden());
    // None of the three page controls may stay visible over the Advanced tab.
    for (QWidget* button :
         {static_cast<QWidget*>(area()->SendAll()), static_cast<QWidget*>(area()->ReadAll()),
          static_cast<QWidget*>(area()->CheckboxEEwrite())})
        QVERIFY2(button->isHidden(), qPrintable(button->objectName()));
}

void TstAppPageReadSend::pageOutWithACellBeingTypedChecksTheTypedValue_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("Send Params") << false;
    QTest::newRow("Export Organ Data") << true;
}

void TstAppPageReadSend::pageOutWithACellBeingTypedChecksTheTypedValue()
{
    QFETCH(bool, toFile);
    connectBoard();
    TStringGrid* organ = grid(TPageArea::OrganTab);
    QTest::mouseClick(organ->viewport(), Qt::LeftButton, {}, organ->CellRect(2, 1).center());
    // 9 is beyond the row's maximum of 3; the cell is still being typed.
    QTest::keyClick(organ, '9');
    // The grid's line editor is still open, so the 9 has not been committed.
    QVERIFY(organ->viewport()->findChild<QLineEdit*>());
    // Nothing has been sent while typing.
    QCOMPARE(sentLines(), QStringList{});
    const QString path = m_sim->dir.filePath("zr_out.csv");
    // Only the export asks for a file name, and this queued path answers it.
    m_prompter.fileNames.enqueue(path);

    TMainMenu* menu = m_form->MainMenu1();
    (toFile ? menu->ExportOrganData1() : menu->SendParamsfromPage())->trigger();

    // The typed value meets the page's check before the page goes out.
    QCOMPARE(table(TPageArea::OrganTab).cell(2, 1), QStringLiteral("0"));
    if (toFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The exported organ line for 430 carries 0 and the maximum of 3, with CR LF line ends.
        QVERIFY(file.readAll().contains("\r\n430,\"Organ Model\",0,None,3,"));
    } else {
        // The board receives 0 for 430 and never the typed 9.
        QVERIFY(sentLines().contains("430=0!"));
        QVERIFY(!sentLines().contains("430=9!"));
    }
}

// Runs every private slot as a test, and each data-driven one once per data row.
QTEST_MAIN(TstAppPageReadSend)
#include "tst_app_pagereadsend.moc"

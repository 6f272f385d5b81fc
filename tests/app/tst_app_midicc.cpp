/*
 * Runs the real main window against a simulated board and checks what reaches the board, the
 * console, the status bar and the message boxes. init writes the organ and button tables into the
 * board's temporary folder. makeForm writes the MIDI table, then builds a session and a form
 * around the scripted prompter and the recording sound. Because the form's timer is stopped, time
 * only moves when a test calls Timer1Timer itself, so every count of polls is exact. Tests then
 * either inject MIDI messages and run monitor steps, or click and type in the grid and list, and
 * compare sentLines with the expected lines.
 */
#include "BoardEngine.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TMidiCCListDelegate.h"
#include "TMidiCCPage.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TRotaryPage.h"
#include "TSession.h"
#include "TStringGrid.h"
#include "TZr5Com.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Two organ rows whose numbers, 430 and 12, become list entries 1 and 2 of Target; the button file
// written in init supplies entry 3, number 900.
const char kOrganTable[] = "Number,Name,Value,Editor,Max,Comment\r\n"
                           "430,\"Organ Model\",2,None,3,c\r\n"
                           "12,\"Reverb Level\",3,TrackBar,127,c\r\n";
// Positions in MidiCCListBox: "(not assigned)", the organ rows, the button.
enum Target
{
    NotAssigned = 0,
    OrganModel = 1,
    ReverbLevel = 2,
    PercOn = 3
};

// Builds one row per controller, numbered 3000 + c, named "CC c", with target 0. For example,
// controllers = 4 gives rows 3000 to 3003, so grid row r holds controller r - 1 and number 2999 +
// r.
QByteArray midiTable(int controllers)
{
    QByteArray file = "Number,Controller,Target,\"Target Name\"\r\n";
    for (int c = 0; c < controllers; ++c)
        file += QByteArray::number(3000 + c) + ",\"CC " + QByteArray::number(c) + "\",0,\"\"\r\n";
    return file;
}

// Records the radio marks the list's entries draw.
class RadioRecorder : public QProxyStyle
{
public:
    // One recorded radio indicator: where it was drawn and whether it was checked.
    struct Mark
    {
        QRect rect;
        bool on;
    };
    // Records only radio indicators, in paint order, and then draws as usual so the widget looks
    // the same.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorRadioButton)
            marks.append({option->rect, option->state.testFlag(State_On)});
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    // Mutable because drawPrimitive is const yet must append.
    mutable QList<Mark> marks;
};
} // namespace

// The MIDI Custom CC page in the real window: the row step, the list choice
// and its drawing, the monitor on the timer, and the File menu's table
// imports and exports, with the simulated board on simulated time.
class TstAppMidiCC : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void monitorPollsUnderItsConditions_data();
    void monitorPollsUnderItsConditions();
    void monitorShowsAndSelects_data();
    void monitorShowsAndSelects();
    void monitorBeyondLastRowDoesNothing();
    void monitorWaitsWhileLineIsHeld();
    void monitorStopsWhenTheCableIsPulled();
    void monitorWriteAgainstWhatComesMeanwhile_data();
    void monitorWriteAgainstWhatComesMeanwhile();
    void monitorLeavesTheUserAtWork_data();
    void monitorLeavesTheUserAtWork();
    void typedTargetIsChecked_data();
    void typedTargetIsChecked();
    void typingIntoControllerRow_data();
    void typingIntoControllerRow();
    void listChoice_data();
    void listChoice();
    void clicksRunTheRowStepOnce();
    void listDrawsRadioMarks();
    void pageFileMenus_data();
    void pageFileMenus();
    void failedFileEndsWithBox_data();
    void failedFileEndsWithBox();
    void refusedImportLeavesPageAndPath();

private:
    // Writes the MIDI table with the given number of controller rows, then builds a fresh session
    // and form on it.
    void makeForm(int controllers = 128);
    void connectBoard();
    void showMidiTab();
    // Up to and including the eleventh timer tick, which runs the monitor.
    void monitorStep();
    void clickCell(int row, int col = 2);
    // A connected board, the MIDI tab shown, the row clicked, nothing sent yet.
    void connectedOnRow(int row);
    void clickTarget(int index);
    // The lines the simulated board has received since the last clearReceived.
    QStringList sentLines() const { return m_sim->sentLines(); }
    BoardEngine& engine() const { return m_sim->engine(); }
    TMidiCCPage* page() const { return m_form->PageArea()->MidiCCPage(); }
    TStringGrid* grid() const { return page()->StringGrid3(); }
    QListWidget* list() const { return page()->MidiCCListBox(); }
    QAction* menuAction(const QString& name) const
    {
        return m_form->MainMenu1()->findChild<QAction*>(name);
    }

    // Owns the simulated board and the temporary folder that serves as the application path.
    std::unique_ptr<TestBoard> m_sim;
    // Hands out queued file names in order and records every message box, so no dialog blocks a
    // test.
    ScriptedPrompter m_prompter;
    // Records the names of the sounds that were played.
    RecordingSound m_sound;
    // Replaced by each makeForm; the form is built on it.
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppMidiCC::init()
{
    // Each test starts with a fresh board and folder, so files from earlier tests never leak in.
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    WriteTestFile(m_sim->dir.filePath("zr5_organ_defaults.csv"), kOrganTable);
    WriteTestFile(m_sim->dir.filePath("zr5_buttons.csv"), "900=Perc On\r\n");
    // The prompter object stays the same, because the environment refers to it by address; only
    // its queue and records are reset.
    m_prompter = ScriptedPrompter();
}

void TstAppMidiCC::cleanup()
{
    // The form goes before the board, so that nothing in the window outlives the link it talks
    // through.
    m_form.reset();
    m_sim.reset();
}

void TstAppMidiCC::makeForm(int controllers)
{
    WriteTestFile(m_sim->dir.filePath("zr5_midi_cc_defaults.csv"), midiTable(controllers));
    TAppEnvironment env;
    env.appPath = m_sim->dir.path();
    env.toolSearchPath = {QStringLiteral("/nonexistent-folder")};
    env.prompter = &m_prompter;
    env.sound = &m_sound;
    // The old form is dropped before the session it was built on is replaced.
    m_form.reset();
    m_session = std::make_unique<TSession>(env);
    m_form = std::make_unique<TForm1>(*m_session);
    // With the timer stopped, ticks come only from explicit Timer1Timer calls.
    m_form->Timer1()->stop();
    m_form->show();
    // Clicks need a laid-out, exposed window; before that, cell rectangles are not valid.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstAppMidiCC::connectBoard()
{
    // A QVERIFY failure here returns only from this helper; it is still recorded as a failure of
    // the test.
    QVERIFY(m_sim->open(m_session->Link()));
    // 3.74 lies above the 3.54 that the poll conditions show to be enough, so the monitor runs
    // once a board is connected.
    m_session->ZR5Record().FirmwareVersion = 3.74;
    // Drops the traffic of the connection itself, so each test sees only its own lines.
    engine().clearReceived();
}

void TstAppMidiCC::showMidiTab()
{
    m_form->PageArea()->PageControl1()->setCurrentIndex(TPageArea::MidiCCTab);
    // Lets the tab change be handled before the test goes on.
    QCoreApplication::processEvents();
}

void TstAppMidiCC::monitorStep()
{
    for (int tick = 0; tick < 11; ++tick)
        m_form->Timer1Timer();
}

void TstAppMidiCC::clickCell(int row, int col)
{
    // Model rows are one lower than grid rows, so grid row r is model row r - 1. Scrolling first
    // keeps the cell's rectangle on screen.
    grid()->scrollTo(grid()->model()->index(row - 1, col));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->CellRect(col, row).center());
    // A click that missed its cell fails here rather than in a later comparison.
    QCOMPARE(grid()->Row(), row);
    QCOMPARE(grid()->Col(), col);
}

void TstAppMidiCC::connectedOnRow(int row)
{
    makeForm();
    connectBoard();
    showMidiTab();
    clickCell(row);
    // Drops the row step's own write from the click, so the test sees only what follows it.
    engine().clearReceived();
}

void TstAppMidiCC::clickTarget(int index)
{
    QListWidgetItem* item = list()->item(index);
    // Scrolls first, because clicking a rectangle outside the viewport would land nowhere.
    list()->scrollToItem(item);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualItemRect(item).center());
}

void TstAppMidiCC::monitorPollsUnderItsConditions_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<double>("firmware");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("polls");
    // 3.54 polls and 3.53 does not, which brackets the firmware limit; a tab other than MIDI, or
    // no board, stops polling as well.
    QTest::newRow("3.54 on the MIDI tab") << true << 3.54 << int(TPageArea::MidiCCTab) << true;
    QTest::newRow("3.53") << true << 3.53 << int(TPageArea::MidiCCTab) << false;
    QTest::newRow("another tab") << true << 3.74 << int(TPageArea::OrganTab) << false;
    QTest::newRow("no board") << false << 3.74 << int(TPageArea::MidiCCTab) << false;
}

void TstAppMidiCC::monitorPollsUnderItsConditions()
{
    QFETCH(bool, connected);
    QFETCH(double, firmware);
    QFETCH(int, tab);
    QFETCH(bool, polls);
    makeForm();
    if (connected)
        connectBoard();
    // Set after connectBoard, so it overrides the 3.74 set there.
    m_session->ZR5Record().FirmwareVersion = firmware;
    m_form->PageArea()->PageControl1()->setCurrentIndex(tab);

    // Ten ticks send nothing; the eleventh sends the poll, and eleven more send the second one,
    // hence 2 lines.
    for (int tick = 0; tick < 10; ++tick)
        m_form->Timer1Timer();
    QCOMPARE(sentLines(), QStringList{});
    m_form->Timer1Timer();
    QCOMPARE(sentLines(), polls ? QStringList{"9000?"} : QStringList{});
    monitorStep();
    QCOMPARE(sentLines().size(), polls ? 2 : 0);
}

void TstAppMidiCC::monitorShowsAndSelects_data()
{
    QTest::addColumn<QList<QList<int>>>("messages"); // status, data 1, data 2; {} = no reply
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("gauge");
    QTest::addColumn<QStringList>("sent");

    using Messages = QList<QList<int>>;
    // CC 7 selects row 8 (controller 7) and writes its number 3007 with target 0. A note-on only
    // updates the text. One controller sending three values writes once and then only polls. An
    // equal value from another controller leaves row 6 in place. A first value of 0 moves nothing.
    // Controller 0 is already on row 1, so only the gauge changes.
    QTest::newRow("control change") << Messages{{0xB0, 7, 100}} << "176:7:100 [$B0:$07:$64]" << 8
                                    << 100 << QStringList{"9000?", "3007=0!"};
    QTest::newRow("note-on is only shown")
        << Messages{{0x90, 60, 64}} << "144:60:64 [$90:$3C:$40]" << 1 << 0 << QStringList{"9000?"};
    QTest::newRow("one controller through several values")
        << Messages{{0xB0, 5, 10}, {0xB0, 5, 20}, {0xB0, 5, 30}} << "176:5:30 [$B0:$05:$1E]" << 6
        << 30 << QStringList{"9000?", "3005=0!", "9000?", "9000?"};
    QTest::newRow("equal value from another controller")
        << Messages{{0xB0, 5, 10}, {0xB1, 9, 10}} << "177:9:10 [$B1:$09:$0A]" << 6 << 10
        << QStringList{"9000?", "3005=0!", "9000?"};
    QTest::newRow("first control change to 0")
        << Messages{{0xB0, 5, 0}} << "176:5:0 [$B0:$05:$00]" << 1 << 0 << QStringList{"9000?"};
    QTest::newRow("controller of the selected row")
        << Messages{{0xB0, 0, 64}} << "176:0:64 [$B0:$00:$40]" << 1 << 64 << QStringList{"9000?"};
    QTest::newRow("no reply") << Messages{{}} << "255:124:25 [$FF:$7C:$19]" << 1 << 0
                              << QStringList{"9000?"};
}

void TstAppMidiCC::monitorShowsAndSelects()
{
    QFETCH(QList<QList<int>>, messages);
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, gauge);
    QFETCH(QStringList, sent);
    makeForm();
    connectBoard();
    showMidiTab();
    QCOMPARE(grid()->Row(), 1);

    for (const QList<int>& message : messages) {
        // An empty message stands for a board that does not answer the poll.
        engine().options().fault =
            message.isEmpty() ? BoardOptions::Fault::Silent : BoardOptions::Fault::None;
        if (!message.isEmpty())
            engine().injectMidi(quint8(message[0]), quint8(message[1]), quint8(message[2]));
        // One monitor step per message, so each message is taken up by its own poll.
        monitorStep();
    }

    QCOMPARE(page()->EditMidiRec()->text(), text);
    QCOMPARE(grid()->Row(), row);
    QCOMPARE(page()->GaugeMIDIdata()->value(), gauge);
    QCOMPARE(page()->LastMidiValue(), gauge);
    QCOMPARE(sentLines(), sent);
    // The hint names the controller of the row, which is row - 1; row 8 gives "MIDI CC 7".
    QCOMPARE(page()->MIDIccHint()->text(),
             QStringLiteral("MIDI CC %1 translated to (not assigned)").arg(row - 1));
    QVERIFY(m_prompter.messages.isEmpty());
}

void TstAppMidiCC::monitorBeyondLastRowDoesNothing()
{
    // Four rows hold controllers 0 to 3, so CC 10 has no row.
    makeForm(4);
    connectBoard();
    showMidiTab();
    const QStringList console = m_form->ConsoleBox()->Lines();

    engine().injectMidi(0xB0, 10, 50);
    monitorStep();
    QCOMPARE(page()->EditMidiRec()->text(), QStringLiteral("176:10:50 [$B0:$0A:$32]"));
    QCOMPARE(grid()->Row(), 1);
    QCOMPARE(page()->GaugeMIDIdata()->value(), 0);
    QCOMPARE(sentLines(), QStringList{"9000?"});
    // Nothing is logged to the console for a controller the table lacks.
    QCOMPARE(m_form->ConsoleBox()->Lines(), console);
    QVERIFY(m_prompter.messages.isEmpty());

    // The same value from a controller the table has still moves its row.
    engine().injectMidi(0xB0, 2, 50);
    monitorStep();
    // Controller 2 is on row 3.
    QCOMPARE(grid()->Row(), 3);
    QCOMPARE(page()->GaugeMIDIdata()->value(), 50);
}

void TstAppMidiCC::monitorWaitsWhileLineIsHeld()
{
    makeForm();
    connectBoard();
    showMidiTab();
    {
        // As during the pause after a write enable.
        const TZr5Com::LineHold hold(m_session->Com());
        monitorStep();
        QCOMPARE(sentLines(), QStringList{});
    }
    monitorStep();
    QCOMPARE(sentLines(), QStringList{"9000?"});
}

void TstAppMidiCC::monitorStopsWhenTheCableIsPulled()
{
    makeForm();
    connectBoard();
    showMidiTab();
    engine().injectMidi(0xB0, 7, 100);
    monitorStep();
    QCOMPARE(grid()->Row(), 8);

    // From now on the board does not answer the poll.
    m_sim->board->setPlugged(false);
    monitorStep();

    // What was received stays; the reply that never came is not shown.
    QCOMPARE(page()->EditMidiRec()->text(), QStringLiteral("176:7:100 [$B0:$07:$64]"));
    QCOMPARE(page()->GaugeMIDIdata()->value(), 100);
    QCOMPARE(grid()->Row(), 8);
    const QStringList lines = m_form->ConsoleBox()->Lines();
    QVERIFY2(lines.contains("##### Error: Connection to ZR5 lost - MIDI monitor stopped"),
             qPrintable(lines.join('|')));
    QVERIFY(lines.contains("##### Error: No response from FTDI cable or ZR5 USB extension!"));
    // Exactly one box is shown, alongside the console error and the sound.
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY(m_prompter.messages[0].text.startsWith("No response from FTDI cable"));
    QCOMPARE(m_sound.played, QStringList{"ding.wav"});
    QVERIFY(!m_session->Link().Connected());
    // The loss of the link also clears the stored port, to -1, and shows the rescan button.
    QCOMPARE(m_session->ZR5Record().ComPort, -1);
    QVERIFY(m_form->findChild<QWidget*>("BtnRescan")->isVisibleTo(m_form.get()));

    // Said once: the monitor is silent from now on.
    monitorStep();
    monitorStep();
    // The extra steps add neither console lines nor boxes.
    QCOMPARE(m_form->ConsoleBox()->Lines(), lines);
    QCOMPARE(m_prompter.messages.size(), 1);
}

void TstAppMidiCC::monitorWriteAgainstWhatComesMeanwhile_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("status");
    // A page read is refused with a status message, Cancel logs a warning, and a click on row 20
    // is refused for its controller 19, that is number 3019.
    QTest::newRow("Get Params")
        << "read" << QStringList{}
        << "MIDI monitor is running - wait for its end or press Cancel Process";
    QTest::newRow("Cancel") << "cancel" << QStringList{"##### Warning: Process cancelled by user"}
                            << "";
    QTest::newRow("another row clicked")
        << "row"
        << QStringList{"##### Warning: Parameter 3019 not sent - ZR5 is busy with another exchange"}
        << "";
}

void TstAppMidiCC::monitorWriteAgainstWhatComesMeanwhile()
{
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, said);
    QFETCH(QString, status);
    makeForm();
    connectBoard();
    m_form->ShowConnectedState();
    showMidiTab();
    // With non-volatile writes on, the row step sends wen=1 before its write; the pause after it
    // is where the event loop runs.
    m_form->PageArea()->CheckboxEEwrite()->setChecked(true);
    engine().clearReceived();
    // Queued so that the first monitor step selects row 8 and writes 3007.
    engine().injectMidi(0xB0, 7, 100);
    // Comes at the first point where the window handles events: the pause
    // after the write enable for the row the monitor selects.
    QTimer::singleShot(0, this, [this, meanwhile] {
        if (meanwhile == "read")
            m_form->MainMenu1()->ReadParamstoPage()->trigger();
        else if (meanwhile == "cancel")
            QTest::mouseClick(m_form->findChild<QPushButton*>("BtnCancel"), Qt::LeftButton);
        else
            clickCell(20);
    });
    const QStringList before = m_form->ConsoleBox()->Lines();
    monitorStep();

    // The write enable still belongs to the write it was sent for, and
    // whatever was refused meanwhile is said.
    QCOMPARE(sentLines(), (QStringList{"9000?", "wen=1", "3007=0!"}));
    // Compares only the console lines added during the step.
    QCOMPARE(m_form->ConsoleBox()->Lines().mid(before.size()), said);
    QCOMPARE(m_form->StatusBar()->currentMessage(), status);
    // The refusal does not drop the link.
    QVERIFY(m_session->Link().Connected());
}

void TstAppMidiCC::monitorLeavesTheUserAtWork_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("cell");
    // Typing sends each value of the editor, then the committed value once more. Releasing the
    // mouse on the list chooses button 900. Releasing it on the grid runs the row step with the
    // row's current target, 0.
    QTest::newRow("typing into a target cell")
        << "typing" << QStringList{"3005=1!", "3005=12!", "3005=12!"} << "12";
    QTest::newRow("button held on the target list") << "list" << QStringList{"3005=900!"} << "900";
    // Its release is a click on the row, which runs the row step.
    QTest::newRow("button held on the grid") << "grid" << QStringList{"3005=0!"} << "0";
}

void TstAppMidiCC::monitorLeavesTheUserAtWork()
{
    QFETCH(QString, work);
    QFETCH(QStringList, sent);
    QFETCH(QString, cell);
    // On row 6, controller 5, number 3005.
    connectedOnRow(6);
    // Positions are taken before any press, while the rows are where the test expects them.
    const QPoint target = list()->visualItemRect(list()->item(PercOn)).center();
    const QPoint ownCell = grid()->CellRect(2, 6).center();

    QLineEdit* editor = nullptr;
    if (work == "typing") {
        QTest::keyClick(grid(), '1');
        editor = grid()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
    } else if (work == "list") {
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, target);
    } else {
        QTest::mousePress(grid()->viewport(), Qt::LeftButton, {}, ownCell);
    }
    // CC 30 would select row 31 if the user were not at work.
    engine().injectMidi(0xB0, 30, 64);
    monitorStep();
    // Shown, but the selection stays where the user works.
    QCOMPARE(page()->EditMidiRec()->text(), QStringLiteral("176:30:64 [$B0:$1E:$40]"));
    QCOMPARE(grid()->Row(), 6);

    if (editor) {
        QTest::keyClicks(editor, "2");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    } else if (work == "list") {
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, target);
    } else {
        QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, ownCell);
    }
    QStringList written = sentLines();
    // Polls are dropped; only the writes are compared.
    written.removeAll(QStringLiteral("9000?"));
    QCOMPARE(written, sent);
    // The session's page table holds the same value as the grid cell.
    QCOMPARE(m_session->Pages().midiCC().cell(2, 6), cell);

    // The message that came meanwhile is not taken up later; the next
    // controller move selects its row again.
    monitorStep();
    QCOMPARE(grid()->Row(), 6);
    engine().injectMidi(0xB0, 30, 65);
    monitorStep();
    QCOMPARE(grid()->Row(), 31);
}

void TstAppMidiCC::typedTargetIsChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("cell");
    // Each change goes out while it is a target; the rest is refused and the
    // old target goes out again when the cell goes back.
    QTest::newRow("a target") << "907"
                              << QStringList{"3005=9!", "3005=90!", "3005=907!", "3005=907!"}
                              << "907";
    QTest::newRow("not a number") << "x9" << QStringList{"3005=0!"} << "0";
    QTest::newRow("past the last parameter")
        << "12345" << QStringList{"3005=1!", "3005=12!", "3005=123!", "3005=1234!", "3005=0!"}
        << "0";
}

void TstAppMidiCC::typedTargetIsChecked()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);
    QFETCH(QString, cell);
    connectedOnRow(6);

    // The first key opens the cell editor; the rest is typed into it.
    QTest::keyClick(grid(), typed.at(0).toLatin1());
    auto* editor = grid()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    QCOMPARE(sentLines(), sent);
    QCOMPARE(grid()->Cell(2, 6), cell);
    QCOMPARE(m_session->Pages().midiCC().cell(2, 6), cell);
    // A status message appears only when the typed value was not kept.
    QCOMPARE(m_form->statusBar()->currentMessage().isEmpty(), cell == typed);
}

void TstAppMidiCC::typingIntoControllerRow_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("nonVolatile");
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("listRow");

    // Column 2 sends every step. With non-volatile on, each write gets its own wen=1. Column 3
    // takes the 12 but the step still sends target 0 from column 2. Without a board nothing is
    // sent, but the cell, the hint and the list still follow.
    QTest::newRow("target column")
        << true << false << 2 << QStringList{"3005=1!", "3005=12!", "3005=12!"} << "Reverb Level"
        << int(ReverbLevel);
    QTest::newRow("non-volatile") << true << true << 2
                                  << QStringList{"wen=1",    "3005=1!", "wen=1",
                                                 "3005=12!", "wen=1",   "3005=12!"}
                                  << "Reverb Level" << int(ReverbLevel);
    // The step reads column 2 whichever cell was typed into.
    QTest::newRow("name column") << true << false << 3
                                 << QStringList{"3005=0!", "3005=0!", "3005=0!"} << "(not assigned)"
                                 << int(NotAssigned);
    QTest::newRow("no board") << false << false << 2 << QStringList{} << "Reverb Level"
                              << int(ReverbLevel);
}

void TstAppMidiCC::typingIntoControllerRow()
{
    QFETCH(bool, connected);
    QFETCH(bool, nonVolatile);
    QFETCH(int, col);
    QFETCH(QStringList, sent);
    QFETCH(QString, target);
    QFETCH(int, listRow);
    makeForm();
    if (connected)
        connectBoard();
    showMidiTab();
    m_form->PageArea()->CheckboxEEwrite()->setChecked(nonVolatile);
    clickCell(6, col);
    engine().clearReceived();

    QTest::keyClick(grid(), '1');
    auto* editor = grid()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    QCOMPARE(sentLines(), sent);
    // The typed 12 lands in the typed column, whichever column that is.
    QCOMPARE(m_session->Pages().midiCC().cell(col, 6), QStringLiteral("12"));
    QCOMPARE(page()->MIDIccHint()->text(), "MIDI CC 5 translated to " + target);
    // 12 is Reverb Level's number, so the list follows to entry 2, unless column 3 was typed into.
    QCOMPARE(list()->currentRow(), listRow);
}

void TstAppMidiCC::listChoice_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("(not assigned)") << true << int(NotAssigned) << "0" << QStringList{"3005=0!"};
    QTest::newRow("an organ parameter")
        << true << int(OrganModel) << "430" << QStringList{"3005=430!"};
    QTest::newRow("a button") << true << int(PercOn) << "900" << QStringList{"3005=900!"};
    QTest::newRow("no board") << false << int(NotAssigned) << "0" << QStringList{};
}

void TstAppMidiCC::listChoice()
{
    QFETCH(bool, connected);
    QFETCH(int, index);
    QFETCH(QString, cell);
    QFETCH(QStringList, sent);
    makeForm();
    if (connected)
        connectBoard();
    showMidiTab();
    // Row 6 gets target 12 before the click, so the click selects Reverb Level in the list.
    grid()->SetCell(2, 6, QStringLiteral("12"));
    clickCell(6);
    QCOMPARE(list()->currentRow(), int(ReverbLevel));
    engine().clearReceived();

    // The chosen entry's number goes into the grid and the session table, and is sent when a board
    // is connected.
    clickTarget(index);

    QCOMPARE(m_session->Pages().midiCC().cell(2, 6), cell);
    QCOMPARE(grid()->Cell(2, 6), cell);
    QCOMPARE(sentLines(), sent);
    QCOMPARE(list()->currentRow(), index);
    // The hint takes the text of the chosen entry, for controller 5 of row 6.
    QCOMPARE(page()->MIDIccHint()->text(),
             "MIDI CC 5 translated to " + list()->item(index)->text());
}

void TstAppMidiCC::clicksRunTheRowStepOnce()
{
    makeForm();
    connectBoard();
    showMidiTab();

    // Row 4 holds controller 3, so the step writes 3003 with target 0.
    clickCell(4);
    QCOMPARE(sentLines(), QStringList{"3003=0!"});
    // A click on the cell selected already runs the step as well.
    clickCell(4);
    QCOMPARE(sentLines(), (QStringList{"3003=0!", "3003=0!"}));
    // The Down key moves to row 5 and runs the step for 3004.
    QTest::keyClick(grid(), Qt::Key_Down);
    QCOMPARE(sentLines(), (QStringList{"3003=0!", "3003=0!", "3004=0!"}));
    // Selecting by code as the monitor does, and reloading the page, are
    // no choices of a target.
    grid()->SetRow(10);
    m_form->PageArea()->ShowPageTables();
    // The two calls together add a single line, 3009=0!, for row 10's controller 9.
    QCOMPARE(sentLines(), (QStringList{"3003=0!", "3003=0!", "3004=0!", "3009=0!"}));

    // Other buttons than the left one choose nothing, in the grid or the list.
    const QStringList before = sentLines();
    const QString target = grid()->Cell(2, 10);
    // Right and middle clicks on grid cell (1, 4) and on list entry 2 change neither the row nor
    // the target, and send nothing.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        grid()->scrollTo(grid()->model()->index(3, 1));
        QTest::mouseClick(grid()->viewport(), button, {}, grid()->CellRect(1, 4).center());
        QListWidgetItem* item = list()->item(int(ReverbLevel));
        list()->scrollToItem(item);
        QTest::mouseClick(list()->viewport(), button, {}, list()->visualItemRect(item).center());
    }
    QCOMPARE(grid()->Row(), 10);
    QCOMPARE(grid()->Cell(2, 10), target);
    QCOMPARE(sentLines(), before);
}

void TstAppMidiCC::listDrawsRadioMarks()
{
    makeForm();
    showMidiTab();
    // Row 3 gets target 12, so Reverb Level is the only entry whose mark is on.
    grid()->SetCell(2, 3, QStringLiteral("12"));
    clickCell(3);
    // A style set on a widget is not owned by it, so it is deleted by hand after it is detached.
    auto* style = new RadioRecorder;
    list()->setStyle(style);
    QCOMPARE(list()->visualItemRect(list()->item(0)).height(), TMidiCCListDelegate::kItemHeight);

    // Grabbing paints the viewport, and with it every visible entry.
    list()->viewport()->grab();

    // One mark per entry, so every entry fits in the viewport and draws once.
    QCOMPARE(style->marks.size(), list()->count());
    for (int i = 0; i < list()->count(); ++i) {
        const QRect item = list()->visualItemRect(list()->item(i));
        QCOMPARE(style->marks[i].on, i == int(ReverbLevel));
        // Each mark is 12 pixels wide, 1 pixel in from the item's left edge, and as tall as the
        // item.
        QCOMPARE(style->marks[i].rect, QRect(item.left() + 1, item.top(), 12, item.height()));
    }
    list()->setStyle(nullptr);
    delete style;
}

void TstAppMidiCC::pageFileMenus_data()
{
    QTest::addColumn<QString>("exportAction");
    QTest::addColumn<QString>("importAction");
    QTest::addColumn<int>("tab");
    // The first row's new value, and a row of the page's own added at the
    // end (the MIDI CC table has every controller already).
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("added");
    // Each row names the File menu actions of one page, its tab, the new first value and an
    // appended row. The MIDI CC row appends nothing, because all 128 controllers are there
    // already.
    QTest::newRow("organ") << "ExportOrganData1"
                           << "ImportOrganData1" << int(TPageArea::OrganTab) << "2"
                           << QByteArray("599,\"Added Row\",5,None,127,\"\"\r\n");
    QTest::newRow("rotary") << "ExportLeslieData1"
                            << "ImportLeslieData1" << int(TPageArea::RotaryTab) << "77"
                            << QByteArray("899,\"Added Row\",5\r\n");
    QTest::newRow("midi cc") << "ExportMIDICCData1"
                             << "ImportMIDICCData1" << int(TPageArea::MidiCCTab) << "77"
                             << QByteArray();
}

void TstAppMidiCC::pageFileMenus()
{
    QFETCH(QString, exportAction);
    QFETCH(QString, importAction);
    QFETCH(int, tab);
    QFETCH(QString, value);
    QFETCH(QByteArray, added);
    // A one-row rotary table, so the rotary page has a first row whose value can be replaced.
    WriteTestFile(m_sim->dir.filePath("zr5_rotary_defaults.csv"),
                  "Number,Name,Value\r\n700,\"Horn Speed\",40\r\n");
    makeForm();
    connectBoard();
    TPageArea* area = m_form->PageArea();
    // The grid that shows the tab's table.
    TStringGrid* shown = tab == TPageArea::OrganTab    ? area->OrganPage()->StringGrid1()
                         : tab == TPageArea::RotaryTab ? area->RotaryPage()->StringGrid2()
                                                       : grid();
    TZR5Record& record = m_session->ZR5Record();
    // A reference to the record's own path field, so clearing it and checking it act on the real
    // value.
    QString& stored = tab == TPageArea::OrganTab    ? record.OrganParamFile
                      : tab == TPageArea::RotaryTab ? record.LeslieParamFile
                                                    : record.MidiCCFile;
    const QStringList targets = m_session->Pages().midiTargets().lines();
    const QStringList console = m_form->ConsoleBox()->Lines();
    const QString path = QDir(m_sim->dir.path()).filePath("zr_page.csv");
    // Two answers: the save dialog for the export, then the open dialog for the import.
    m_prompter.fileNames << path << path;

    menuAction(exportAction)->trigger();
    QCOMPARE(stored, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    QVERIFY2(text.startsWith("Number,"), text.constData());
    // As a user would edit it: the first value, and a row of its own.
    const QByteArray firstValue = shown->Cell(2, 1).toLatin1();
    // cut is the start of the first data row; valueAt is just past that row's second comma, the
    // third field. For "3000,\"CC 0\",0,..." that is the 0, which is replaced by 77; for the
    // rotary row, 40 becomes 77.
    const int cut = text.indexOf("\r\n") + 2;
    const int valueAt = text.indexOf(',', text.indexOf(',', cut) + 1) + 1;
    text.replace(valueAt, firstValue.size(), value.toLatin1());
    text += added;
    WriteTestFile(path, text);
    // Cleared so that the import alone must set it again.
    stored.clear();

    menuAction(importAction)->trigger();

    QCOMPARE(stored, path);
    QVERIFY2(m_prompter.messages.isEmpty(), qPrintable(m_prompter.messages.value(0).text));
    QCOMPARE(shown->Cell(2, 1), value);
    if (!added.isEmpty())
        QCOMPARE(shown->Cell(1, shown->RowCount() - 1), QStringLiteral("Added Row"));
    QCOMPARE(shown->Table()->cell(2, 1), value);
    // Nothing went to the board, the console and the target list stay.
    QCOMPARE(sentLines(), QStringList{});
    QCOMPARE(m_form->ConsoleBox()->Lines(), console);
    QCOMPARE(m_session->Pages().midiTargets().lines(), targets);
    QVERIFY(m_prompter.messages.isEmpty());
    // One save dialog and one open dialog, in that order.
    QCOMPARE(m_prompter.fileAsks.size(), 2);
    QVERIFY(m_prompter.fileAsks[0].save);
    QVERIFY(!m_prompter.fileAsks[1].save);

    // A page send takes the imported values to the board.
    m_form->ChooseTab(tab);
    engine().clearReceived();
    m_form->SendAllClick();
    // Column 0 of the first row holds its number, which forms the sent line "number=value!".
    const QString first = shown->Cell(0, 1);
    QVERIFY2(sentLines().contains(first + "=" + value + "!"), qPrintable(sentLines().join(' ')));
    if (!added.isEmpty()) {
        // The appended rows start with a three-digit number, 599 or 899, and carry the value 5.
        const QString number = QString::fromLatin1(added.left(3));
        QVERIFY2(sentLines().contains(number + "=5!"), qPrintable(sentLines().join(' ')));
    }
}

void TstAppMidiCC::failedFileEndsWithBox_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    // Writing to an existing folder, writing into a folder that does not exist, and reading a file
    // that does not exist each end in one error box.
    QTest::newRow("export over a folder") << "ExportOrganData1"
                                          << "zr_folder";
    QTest::newRow("export into a missing folder") << "ExportMIDICCData1"
                                                  << "missing/zr_out.csv";
    QTest::newRow("import of a missing file") << "ImportLeslieData1"
                                              << "zr_absent.csv";
}

void TstAppMidiCC::failedFileEndsWithBox()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    makeForm();
    // Creates the folder the first data row exports over.
    QVERIFY(QDir(m_sim->dir.path()).mkdir("zr_folder"));
    const QString path = QDir(m_sim->dir.path()).filePath(name);
    m_prompter.fileNames << path;

    menuAction(action)->trigger();

    QCOMPARE(m_prompter.messages.size(), 1);
    const ScriptedPrompter::Message& box = m_prompter.messages.first();
    QCOMPARE(box.icon, Prompter::Icon::Error);
    const QString shown = QDir::toNativeSeparators(path);
    QVERIFY2(box.text.contains(shown), qPrintable(box.text));
    // More than three characters follow the path, so the box names a reason besides the file.
    QVERIFY2(box.text.section(shown, 1).size() > 3, qPrintable(box.text));
}

void TstAppMidiCC::refusedImportLeavesPageAndPath()
{
    makeForm();
    const QString path = QDir(m_sim->dir.path()).filePath("zr_presets.csv");
    WriteTestFile(path, "Preset0_Drawbar0=127\r\nPreset0_Drawbar1=0\r\n");
    TStringGrid* organ = m_form->PageArea()->OrganPage()->StringGrid1();
    const QString before = organ->Cell(2, 1);
    const int rows = organ->RowCount();
    const QString stored = m_session->ZR5Record().OrganParamFile;
    m_prompter.fileNames << path;

    menuAction("ImportOrganData1")->trigger();

    QCOMPARE(m_prompter.messages.size(), 1);
    const ScriptedPrompter::Message& box = m_prompter.messages.first();
    QCOMPARE(box.icon, Prompter::Icon::Error);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(path) + ", line 1: a preset file"),
             qPrintable(box.text));
    // The grid, its row count, the session table and the stored path are all as they were before
    // the import.
    QCOMPARE(organ->Cell(2, 1), before);
    QCOMPARE(organ->RowCount(), rows);
    QCOMPARE(m_session->Pages().organ().cell(2, 1), before);
    QCOMPARE(m_session->ZR5Record().OrganParamFile, stored);
}

// Creates the application and runs each slot, with its data rows; the moc include is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstAppMidiCC)
#include "tst_app_midicc.moc"

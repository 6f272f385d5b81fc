/*
 * Checks that every page but the Organ page is built only when first shown or asked for, and that
 * such a page then shows and does what it would have from the start. init writes organ, rotary and
 * MIDI CC tables and a button-name file into the board's temporary directory, then shows the
 * window and waits for it to be exposed. Tests change the session's page model, presets or board
 * image while a page is unbuilt, then show it or call its accessor and compare its controls with
 * the model and the lines the board received, mostly through ParameterWrites. buildPage builds a
 * page only by calling its accessor; restartWith rebuilds the window on prepared settings;
 * connectBoard starts each test from an empty received list.
 */
#include "BoardEngine.h"
#include "BoardWindow.h"
#include "CompareAnswer.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TAdvancedPage.h"
#include "TBoardImage.h"
#include "TConsole.h"
#include "TConsoleBox.h"
#include "TFactoryPage.h"
#include "TForm1.h"
#include "TLowerPage.h"
#include "TMainMenu.h"
#include "TMidiCCPage.h"
#include "TPageArea.h"
#include "TPageModel.h"
#include "TPageTableModel.h"
#include "TPresetPages.h"
#include "TPresetTable.h"
#include "TRegistrationField.h"
#include "TRotaryPage.h"
#include "TSession.h"
#include "TStringGrid.h"
#include "TUpperPage.h"
#include "TZR5Record.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include <array>
#include <memory>

namespace {
// Row 430's name is the one the MIDI CC table's first target is expected to take; lines end in
// CRLF as the other tables do.
const char kOrganTable[] = "Number,Name,Value,Editor,Max,Comment\r\n"
                           "430,\"Organ Model\",2,None,3,c\r\n"
                           "12,\"Reverb Level\",3,TrackBar,127,c\r\n";
// Holds three rows, the number the mark checks walk, with values 48, 200 and 90.
const char kRotaryTable[] = "Number,Name,Value\r\n"
                            "600,\"Horn Slow\",48\r\n"
                            "601,\"Horn Fast\",200\r\n"
                            "602,\"Horn Ramp\",90\r\n";
// The names are left for the program to fill in.
const char kMidiTable[] = "Number,Controller,Target,\"Target Name\"\r\n"
                          "3000,\"CC 0\",430,\"\"\r\n"
                          "3001,\"CC 1\",900,\"\"\r\n"
                          "3002,\"CC 2\",0,\"\"\r\n";

// Every page but the Organ page waits until it is needed.
const QList<TPageArea::Tab> kLateTabs{TPageArea::RotaryTab,   TPageArea::MidiCCTab,
                                      TPageArea::UpperTab,    TPageArea::LowerTab,
                                      TPageArea::AdvancedTab, TPageArea::FactoryTab};

} // namespace

// The pages other than the Organ page are built when they are first shown or
// asked for. Built late, a page shows what it would have shown had it been
// there from the start, and works as such a page would.
class TstAppLatePages : public QObject
{
    Q_OBJECT

private slots:
    // The window is shown and waited for, so switching tabs builds pages as a user's click would.
    void init();
    void cleanup();

    void hiddenPagesWaitUntilNeeded();
    void targetNamesDoNotWaitForThePage();
    void latePageShowsModelAndMarks_data();
    void latePageShowsModelAndMarks();
    void latePageWorksLikeAnEarlyOne_data();
    void latePageWorksLikeAnEarlyOne();
    void tabKeyWalksLatePagesInTabOrder_data();
    void tabKeyWalksLatePagesInTabOrder();
    void latePageShowsStateSetBeforeIt_data();
    void latePageShowsStateSetBeforeIt();
    void latePageButtonsRunTheirFlows_data();
    void latePageButtonsRunTheirFlows();
    void lateVerboseBoxSwitchesVerboseLines();
    void latePresetPageShowsWhatItsControlsHeld_data();
    void latePresetPageShowsWhatItsControlsHeld();
    void presetsWithoutTheirPagesAreKeptAndMarked();
    void runWithoutThePagesKeepsTheirSettings();
    void presetImportUndoSendsAsWithThePage_data();
    void presetImportUndoSendsAsWithThePage();

private:
    // The page area belongs to the window, the page model to the session.
    TPageArea* area() const { return m_form->PageArea(); }
    TPageModel& pages() const { return m_session->Pages(); }
    // Any tab but the rotary one is taken as the MIDI CC tab, so only those two tabs may be passed
    // here and to grid.
    TPageTable& table(int tab) const
    {
        return tab == TPageArea::RotaryTab ? pages().rotary() : pages().midiCC();
    }
    TStringGrid* grid(int tab) const
    {
        return tab == TPageArea::RotaryTab ? area()->RotaryPage()->StringGrid2()
                                           : area()->MidiCCPage()->StringGrid3();
    }
    // Received lines are cleared after connecting, so later checks see only what the test itself
    // caused.
    void connectBoard();
    // Only the rotary, MIDI CC and upper tabs are accepted; any other fails the test.
    void buildPage(int tab);
    // Closes the window and starts it again on settings with values.
    void restartWith(const QVariantMap& values);

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppLatePages::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    WriteTestFile(m_sim->dir.filePath("zr5_organ_defaults.csv"), kOrganTable);
    WriteTestFile(m_sim->dir.filePath("zr5_rotary_defaults.csv"), kRotaryTable);
    WriteTestFile(m_sim->dir.filePath("zr5_midi_cc_defaults.csv"), kMidiTable);
    WriteTestFile(m_sim->dir.filePath("zr5_buttons.csv"), "900=Perc On\r\n");
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstAppLatePages::cleanup()
{
    m_form.reset();
    m_session.reset();
    m_sim.reset();
}

void TstAppLatePages::connectBoard()
{
    QVERIFY(m_sim->open(m_session->Link()));
    m_form->ShowConnectedState();
    m_sim->engine().clearReceived();
}

// Calling the accessor is what builds the page, so its result is not needed.
void TstAppLatePages::buildPage(int tab)
{
    switch (tab) {
    case TPageArea::RotaryTab:
        area()->RotaryPage();
        break;
    case TPageArea::MidiCCTab:
        area()->MidiCCPage();
        break;
    case TPageArea::UpperTab:
        area()->UpperPage();
        break;
    default:
        QFAIL("no such late page here");
    }
}

// The session goes as well, so the new window starts from the settings file alone.
void TstAppLatePages::restartWith(const QVariantMap& values)
{
    m_form.reset();
    m_session.reset();
    {
        // The settings object's scope ends before the window is made, and its destruction writes
        // the values to the file the new window reads.
        QSettings settings(m_sim->dir.filePath("settings.ini"), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
    }
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// Right after start only the Organ tab is current and built; every other tab is checked unbuilt by
// its tab text.
void TstAppLatePages::hiddenPagesWaitUntilNeeded()
{
    QCOMPARE(area()->PageControl1()->currentIndex(), int(TPageArea::OrganTab));
    QVERIFY(area()->PageBuilt(TPageArea::OrganTab));
    for (TPageArea::Tab tab : kLateTabs)
        QVERIFY2(!area()->PageBuilt(tab), qPrintable(area()->PageControl1()->tabText(tab)));

    // Shown: built before anyone who hears of the new tab looks for it.
    area()->PageControl1()->setCurrentIndex(TPageArea::RotaryTab);
    // The page is found under the current tab's widget, so it was built in place before the switch
    // finished.
    QVERIFY(area()->PageBuilt(TPageArea::RotaryTab));
    QCOMPARE(area()->PageControl1()->currentWidget()->findChild<TRotaryPage*>(),
             area()->RotaryPage());
    // Asked for: built where its tab is, once.
    TMidiCCPage* midi = area()->MidiCCPage();
    // A second call returns the same page, so asking again never builds it twice.
    QVERIFY(area()->PageBuilt(TPageArea::MidiCCTab));
    QCOMPARE(area()->MidiCCPage(), midi);
    QCOMPARE(area()->PageControl1()->widget(TPageArea::MidiCCTab)->findChild<TMidiCCPage*>(), midi);
}

void TstAppLatePages::targetNamesDoNotWaitForThePage()
{
    // What a save or a snapshot takes from the table is named as the page
    // would have named it.
    QVERIFY(!area()->PageBuilt(TPageArea::MidiCCTab));
    // Column 3 is the target-name column; target 430 takes its name from the organ table, 900 from
    // the button-name file and 0 gets "(not assigned)".
    const int names = 3;
    QCOMPARE(pages().midiCC().cell(names, 1), QStringLiteral("Organ Model"));
    QCOMPARE(pages().midiCC().cell(names, 2), QStringLiteral("Perc On"));
    QCOMPARE(pages().midiCC().cell(names, 3), QStringLiteral("(not assigned)"));
}

void TstAppLatePages::latePageShowsModelAndMarks_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QList<int>>("widths"); // of columns 1, 2

    // The rotary page sizes two columns, the MIDI CC page one.
    QTest::newRow("rotary") << int(TPageArea::RotaryTab) << QList<int>{200, 162};
    QTest::newRow("midi cc") << int(TPageArea::MidiCCTab) << QList<int>{186};
}

void TstAppLatePages::latePageShowsModelAndMarks()
{
    QFETCH(int, tab);
    QFETCH(QList<int>, widths);
    connectBoard();
    // While the page is not there: the table changes, as a restored
    // snapshot changes it, and the board confirms two of its values.
    TPageTable& rows = table(tab);
    // A changed value proves the late page shows the current table, not the defaults file.
    const QString changed = tab == TPageArea::RotaryTab ? "77" : "12";
    rows.setCell(TPageTable::valueColumn, 1, changed);
    // The page tables are shown while the page does not exist yet, as after a snapshot is
    // restored.
    area()->ShowPageTables();
    TBoardImage& image = m_session->BoardImage();
    // Row 1 is confirmed with its own value, row 2 with its value plus one and row 3 not at all,
    // giving the marks false, true and true; in the rotary table row 2 holds 200 and is confirmed
    // as 201.
    image.Confirm(rows.CellInt(0, 1), rows.CellInt(TPageTable::valueColumn, 1));
    image.Confirm(rows.CellInt(0, 2), rows.CellInt(TPageTable::valueColumn, 2) + 1);
    QVERIFY(!area()->PageBuilt(TPageArea::Tab(tab)));

    area()->PageControl1()->setCurrentIndex(tab);
    QAbstractItemModel* shown = grid(tab)->model();
    // Table row n is model row n - 1, as table row 0 is the header and the model holds only data
    // rows.
    QCOMPARE(shown->rowCount(), rows.dataRowCount());
    QCOMPARE(shown->columnCount(), rows.columnCount());
    for (int row = 1; row <= rows.dataRowCount(); ++row)
        for (int col = 0; col < rows.columnCount(); ++col)
            QCOMPARE(shown->index(row - 1, col).data().toString(), rows.cell(col, row));
    QCOMPARE(shown->index(0, TPageTable::valueColumn).data().toString(), changed);
    // Confirmed and equal, confirmed and different, unknown.
    const QList<bool> differs{false, true, true};
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(shown->index(row - 1, TPageTable::valueColumn)
                     .data(TPageTableModel::BoardDiffersRole)
                     .toBool(),
                 differs[row - 1]);
    // Widths start at column 1; column 0 is not checked.
    for (qsizetype i = 0; i < widths.size(); ++i)
        QCOMPARE(grid(tab)->ColWidth(int(i) + 1), widths[i]);
    // A value confirmed now marks the page at once.
    image.Confirm(rows.CellInt(0, 3), rows.CellInt(TPageTable::valueColumn, 3));
    // Model row 2 is table row 3, now confirmed with its own value, so its mark clears with no
    // rebuild.
    QVERIFY(
        !shown->index(2, TPageTable::valueColumn).data(TPageTableModel::BoardDiffersRole).toBool());
}

void TstAppLatePages::latePageWorksLikeAnEarlyOne_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("written");

    // The slider over the value cell of the second row, moved to 100.
    QTest::newRow("rotary slider") << int(TPageArea::RotaryTab) << QStringList{"601=100!"};
    // The second row's target chosen in the list: the organ model.
    QTest::newRow("midi cc target") << int(TPageArea::MidiCCTab) << QStringList{"3001=430!"};
}

void TstAppLatePages::latePageWorksLikeAnEarlyOne()
{
    QFETCH(int, tab);
    QFETCH(QStringList, written);
    connectBoard();
    area()->PageControl1()->setCurrentIndex(tab);
    // Being shown writes nothing to the board.
    QCOMPARE(ParameterWrites(m_sim->sentLines()), QStringList{});

    // A click on the centre of the second row's value cell selects that row, as checked next.
    TStringGrid* shown = grid(tab);
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, {},
                      shown->CellRect(TPageTable::valueColumn, 2).center());
    QCOMPARE(shown->Row(), 2);
    m_sim->engine().clearReceived();
    // The undo stack must grow by one step for the single change.
    const int steps = m_form->UndoStack()->count();
    if (tab == TPageArea::RotaryTab) {
        QVERIFY(!area()->ScrollBar1()->isHidden());
        // Moving the scroll bar to 100 writes 100 to parameter 601, the second rotary row.
        area()->ScrollBar1()->setValue(100);
    } else {
        // The hint and the list show the selected row's target.
        TMidiCCPage* midi = area()->MidiCCPage();
        // The second MIDI CC row targets 900, which the button-name file names "Perc On".
        QCOMPARE(midi->MidiCCListBox()->currentItem()->text(), QStringLiteral("Perc On"));
        QVERIFY(midi->MIDIccHint()->text().contains("Perc On"));
        // As a keyboard move in the list chooses.
        midi->MidiCCListBox()->setCurrentRow(1);
    }
    // The list's second entry stands for target 430, so choosing it writes 430 to 3001.
    QCOMPARE(ParameterWrites(m_sim->sentLines()), written);
    QCOMPARE(m_form->UndoStack()->count(), steps + 1);
}

void TstAppLatePages::tabKeyWalksLatePagesInTabOrder_data()
{
    // Positive entries are tabs to show, negative ones pages to build by accessor, in the listed
    // order.
    QTest::addColumn<QList<int>>("built"); // shown, or asked for when negative

    QTest::newRow("rotary, then midi cc")
        << QList<int>{-TPageArea::RotaryTab, -TPageArea::MidiCCTab};
    QTest::newRow("midi cc, then rotary")
        << QList<int>{-TPageArea::MidiCCTab, -TPageArea::RotaryTab};
    QTest::newRow("midi cc shown") << QList<int>{TPageArea::MidiCCTab};
    QTest::newRow("upper, then midi cc, then rotary")
        << QList<int>{-TPageArea::UpperTab, -TPageArea::MidiCCTab, -TPageArea::RotaryTab};
}

void TstAppLatePages::tabKeyWalksLatePagesInTabOrder()
{
    QFETCH(QList<int>, built);
    // Pages are built in the row's order, so the test sees whether focus order follows the tabs or
    // the build order.
    for (int tab : built) {
        if (tab < 0)
            buildPage(-tab);
        else
            area()->PageControl1()->setCurrentIndex(tab);
    }
    // From the last control of the Organ page to the first of the Upper page,
    // as the tabs stand.
    const QStringList around{"CheckBit7",     "StringGrid2", "StringGrid3",
                             "MidiCCListBox", "EditMidiRec", "ComboBoxUpperPreset"};
    // Collects, in focus-chain order, only the watched controls that take Tab focus.
    QStringList walked;
    QWidget* w = m_form.get();
    // The chain is walked from the window all the way round back to it.
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && around.contains(w->objectName()))
            walked << w->objectName();
        w = w->nextInFocusChain();
    } while (w != m_form.get());
    // Every row builds the MIDI CC page, so its controls are always expected, while rotary and
    // upper controls are expected only if built.
    QStringList expected = around;
    if (!area()->PageBuilt(TPageArea::RotaryTab))
        expected.removeOne("StringGrid2");
    if (!area()->PageBuilt(TPageArea::UpperTab))
        expected.removeOne("ComboBoxUpperPreset");
    QCOMPARE(walked, expected);
}

void TstAppLatePages::latePageShowsStateSetBeforeIt_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("connect"); // through the connect flow
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("shown");

    // Each row names a control on an unbuilt page and the property value it must show once built.
    const int advanced = TPageArea::AdvancedTab;
    const int factory = TPageArea::FactoryTab;
    QTest::newRow("verbose") << QVariantMap{{"SettingsDebugMsg", 1}} << false << advanced
                             << "CheckVerbose" << QByteArray("checked") << QVariant(true);
    QTest::newRow("board commands, no board") << QVariantMap{} << false << advanced << "BtnRefresh"
                                              << QByteArray("enabled") << QVariant(false);
    QTest::newRow("board commands, connected")
        << QVariantMap{} << true << advanced << "BtnSaveFactory" << QByteArray("enabled")
        << QVariant(true);
    QTest::newRow("ISP port") << QVariantMap{{"SettingsDiamexComPort", "4"}} << false << factory
                              << "EditDiamex" << QByteArray("text") << QVariant("4");
    QTest::newRow("ISP port usable")
        << QVariantMap{{"SettingsDiamexComPort", "4"}} << false << factory << "ProdProg"
        << QByteArray("enabled") << QVariant(true);
    QTest::newRow("firmware type")
        << QVariantMap{{"SettingsFirmwareType", 5}} << false << factory << "dd_FirmwareType"
        << QByteArray("currentIndex") << QVariant(5);
    // Stored type 12 has no list entry, so the combo shows none.
    QTest::newRow("firmware type not listed")
        << QVariantMap{{"SettingsFirmwareType", 12}} << false << factory << "dd_FirmwareType"
        << QByteArray("currentIndex") << QVariant(-1);
    // Without a connection the field shows the stored device number.
    QTest::newRow("device as stored") << QVariantMap{{"SettingsDevice", 3}} << false << factory
                                      << "EditFTDIdevice" << QByteArray("text") << QVariant("3");
    // Device 3 is not listed: the connect flow takes the first.
    QTest::newRow("device the connect chose")
        << QVariantMap{{"SettingsDevice", 3}} << true << factory << "EditFTDIdevice"
        << QByteArray("text") << QVariant("0");
    // The stored COM port shows as text once the Factory page is built.
    QTest::newRow("COM port as stored") << QVariantMap{{"SettingsComPort", 7}} << false << factory
                                        << "EditFTDIcom" << QByteArray("text") << QVariant("7");
}

void TstAppLatePages::latePageShowsStateSetBeforeIt()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, connect);
    QFETCH(int, tab);
    QFETCH(QString, control);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, shown);
    // The window is restarted on the row's settings before any connect, so the page reads state
    // set before it existed.
    restartWith(stored);
    if (connect) {
        m_form->ConnectWithoutDialog();
        QVERIFY(m_session->Link().Connected());
    }
    // The page must still be unbuilt here, or the check would not test state applied when it is
    // built.
    QVERIFY(!area()->PageBuilt(TPageArea::Tab(tab)));

    area()->PageControl1()->setCurrentIndex(tab);
    // The control is searched under the tab's widget, so it must sit on that tab.
    auto* widget = area()->PageControl1()->widget(tab)->findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(widget->property(property.constData()), shown);
}

void TstAppLatePages::latePageButtonsRunTheirFlows_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sent"); // the first line the board takes

    QTest::newRow("Refresh ZR5 Info") << int(TPageArea::AdvancedTab) << "BtnRefresh"
                                      << "253?";
    QTest::newRow("Factory Save") << int(TPageArea::AdvancedTab) << "BtnSaveFactory"
                                  << "SFX 1=9!";
    QTest::newRow("Reload Gen") << int(TPageArea::FactoryTab) << "BitBtn4"
                                << "9996?";
}

void TstAppLatePages::latePageButtonsRunTheirFlows()
{
    QFETCH(int, tab);
    QFETCH(QString, button);
    QFETCH(QString, sent);
    connectBoard();
    // Factory defaults need a firmware that keeps them.
    m_session->ZR5Record().FirmwareVersion = 3.81;
    // Showing the page must send nothing to the board.
    area()->PageControl1()->setCurrentIndex(tab);
    QCOMPARE(m_sim->sentLines(), QStringList{});

    auto* pressed = area()->PageControl1()->widget(tab)->findChild<QPushButton*>(button);
    QVERIFY2(pressed, qPrintable(button));
    QTest::mouseClick(pressed, Qt::LeftButton);
    // Only the first line the board takes is compared; it tells which flow the button started.
    QCOMPARE(m_sim->sentLines().value(0), sent);
}

void TstAppLatePages::lateVerboseBoxSwitchesVerboseLines()
{
    // The Advanced page is built by the accessor below, so the check box exists only from then on.
    QVERIFY(!area()->PageBuilt(TPageArea::AdvancedTab));
    QCheckBox* verbose = area()->AdvancedPage()->CheckVerbose();
    QVERIFY(!verbose->isChecked());

    // Each console line is written after the box changes, so the box must steer verbose lines at
    // once.
    verbose->setChecked(true);
    m_form->Console().VerboseLine("reply while verbose");
    verbose->setChecked(false);
    m_form->Console().VerboseLine("reply while quiet");

    const QStringList lines = m_form->ConsoleBox()->Lines();
    QVERIFY(lines.contains("reply while verbose"));
    QVERIFY(!lines.contains("reply while quiet"));
}

// Stored settings for controls on the Advanced and Factory pages must survive a run that never
// builds those pages.
void TstAppLatePages::runWithoutThePagesKeepsTheirSettings()
{
    const QVariantMap stored{{"SettingsDiamexComPort", "6"},
                             {"SettingsFirmwareType", 4},
                             {"SettingsDebugMsg", 1},
                             {"SettingsDevice", 2},
                             {"SettingsComPort", 3}};
    restartWith(stored);
    QVERIFY(!area()->PageBuilt(TPageArea::AdvancedTab));
    QVERIFY(!area()->PageBuilt(TPageArea::FactoryTab));

    // Destroying the window ends the run, after which the file is read again.
    m_form.reset();

    QSettings settings(m_sim->dir.filePath("settings.ini"), QSettings::IniFormat);
    // Values compare as strings, so numbers stored as numbers and as text compare alike.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        QCOMPARE(settings.value(it.key()).toString(), it.value().toString());
}

void TstAppLatePages::latePresetPageShowsWhatItsControlsHeld_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("entry"); // of preset 0
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QStringList>("sent"); // as the values were shown

    const int upper = TPageArea::UpperTab;
    const int lower = TPageArea::LowerTab;
    // Forms one parameter write as "param=value!", as ParameterWrites lists them.
    const auto line = [](int param, int value) {
        return QStringLiteral("%1=%2!").arg(param).arg(value);
    };
    QTest::newRow("upper drawbar")
        << upper << 0 << 90 << "TrackBarU0" << QByteArray("value") << QVariant(90)
        << QStringList{line(TPresetPages::kUpperDrawbarParam, 90)};
    // As a slider takes it: the table then holds what the board was sent.
    QTest::newRow("upper drawbar out of range")
        << upper << 1 << 300 << "TrackBarU1" << QByteArray("value") << QVariant(127)
        << QStringList{line(TPresetPages::kUpperDrawbarParam + 1, 127)};
    // A knob set by code stays silent.
    QTest::newRow("vibrato knob") << upper << TPresetPages::kUpperVibKnobEntry << 3
                                  << "ComboBoxVibKnob" << QByteArray("currentIndex") << QVariant(3)
                                  << QStringList{};
    // Knob value 8 has no list entry, so the combo shows none and nothing is sent.
    QTest::newRow("vibrato knob not listed")
        << upper << TPresetPages::kUpperVibKnobEntry << 8 << "ComboBoxVibKnob"
        << QByteArray("currentIndex") << QVariant(-1) << QStringList{};
    // Value 0x02 sets bit 1, which shows as CheckBox1; a switch that is on is sent as 255.
    QTest::newRow("upper switch") << upper << TPresetPages::kUpperButtonsEntry << 0x02
                                  << "CheckBox1" << QByteArray("checked") << QVariant(true)
                                  << QStringList{line(TPresetPages::SwitchParam(1), 255)};
    QTest::newRow("lower drawbar")
        << lower << 4 << 33 << "TrackBarL4" << QByteArray("value") << QVariant(33)
        << QStringList{line(TPresetPages::kLowerDrawbarParam + 4, 33)};
    // Pedal drawbars follow the lower drawbars in the preset, from the pedal entry onwards.
    QTest::newRow("pedal drawbar")
        << lower << TPresetPages::kLowerPedalEntry + 1 << 70 << "TrackBarB1" << QByteArray("value")
        << QVariant(70) << QStringList{line(TPresetPages::kPedalParam + 1, 70)};
    QTest::newRow("vibrato lower")
        << lower << TPresetPages::kLowerButtonsEntry << TPresetPages::kVibLowerBit << "CheckBox5"
        << QByteArray("checked") << QVariant(true)
        << QStringList{line(TPresetPages::SwitchParam(5), 255)};
}

void TstAppLatePages::latePresetPageShowsWhatItsControlsHeld()
{
    QFETCH(int, tab);
    QFETCH(int, entry);
    QFETCH(int, value);
    QFETCH(QString, control);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, shown);
    QFETCH(QStringList, sent);
    connectBoard();
    TPresetTable& presets =
        tab == TPageArea::UpperTab ? pages().upperPresets() : pages().lowerPresets();
    // The entry is changed in the table directly, so only StateToControls brings it to controls
    // and board.
    presets.setEntry(0, entry, value);

    // As a restored snapshot shows its presets: the board hears what moved.
    m_form->StateToControls();
    // The board must have received the row's writes even though the page is not built.
    QCOMPARE(ParameterWrites(m_sim->sentLines()), sent);
    // The tab's page must still be unbuilt, so the check below sees state applied when it is
    // built.
    QVERIFY(!area()->PageBuilt(TPageArea::Tab(tab)));

    area()->PageControl1()->setCurrentIndex(tab);
    auto* widget = area()->PageControl1()->widget(tab)->findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(widget->property(property.constData()), shown);
    // Being built writes nothing.
    QCOMPARE(ParameterWrites(m_sim->sentLines()), sent);
}

void TstAppLatePages::presetsWithoutTheirPagesAreKeptAndMarked()
{
    connectBoard();
    TPresetTable& upper = pages().upperPresets();
    TPresetTable& lower = pages().lowerPresets();
    // Upper drawbars get 10 upwards and lower drawbars 40 upwards, so each entry differs from its
    // neighbours.
    for (int n = 0; n < TUpperPage::kDrawbars; ++n) {
        upper.setEntry(0, n, 10 + n);
        lower.setEntry(0, n, 40 + n);
    }
    upper.setEntry(0, TPresetPages::kUpperVibKnobEntry, 4);
    // Value 0x12 sets bits 1 and 4, the two switches later checked on, with switch 0 off.
    upper.setEntry(0, TPresetPages::kUpperButtonsEntry, 0x12);
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        lower.setEntry(0, TPresetPages::kLowerPedalEntry + n, 60 + n);
    lower.setEntry(0, TPresetPages::kLowerButtonsEntry, TPresetPages::kVibLowerBit);
    m_form->StateToControls();
    // Copies taken now are what ControlsToState must leave in the tables.
    const TPresetTable upperShown = upper;
    const TPresetTable lowerShown = lower;

    // What the controls hold goes back into the tables, as on a switch or
    // at the end of the run: nothing of the presets may be lost.
    m_form->ControlsToState();
    // Writing the controls back must not build the pages.
    QVERIFY(!area()->PageBuilt(TPageArea::UpperTab));
    QVERIFY(!area()->PageBuilt(TPageArea::LowerTab));
    for (int entry = 0; entry < TPresetTable::entriesPerPreset; ++entry) {
        QCOMPARE(upper.entry(0, entry), upperShown.entry(0, entry));
        QCOMPARE(lower.entry(0, entry), lowerShown.entry(0, entry));
    }

    // The board holds another first drawbar and the same second one.
    TBoardImage& image = m_session->BoardImage();
    // The first drawbar holds 10 but the board is confirmed with 11, so it differs; the second
    // holds 11 and matches.
    image.Confirm(upper.parameterOf(TPresetTable::flatIndex(0, 0)), 11);
    image.Confirm(upper.parameterOf(TPresetTable::flatIndex(0, 1)), 11);
    // The page is first built here, after the marks were set, so it must pick them up when built.
    TUpperPage* page = area()->UpperPage();
    QVERIFY(page->TrackBarU(0)->property("boardDiffers").toBool());
    QVERIFY(!page->TrackBarU(1)->property("boardDiffers").toBool());
    // The registration field is expected to be marked as well while the first drawbar differs.
    QVERIFY(page->EditRegistrationU()->property("boardDiffers").toBool());
    QCOMPARE(page->TrackBarU(0)->value(), 10);
    QCOMPARE(page->ComboBoxVibKnob()->currentIndex(), 4);
    QVERIFY(page->CheckBox(1)->isChecked());
    QVERIFY(page->CheckBox(4)->isChecked());
    QVERIFY(!page->CheckBox(0)->isChecked());
}

void TstAppLatePages::presetImportUndoSendsAsWithThePage_data()
{
    QTest::addColumn<bool>("built");
    QTest::newRow("page built") << true;
    QTest::newRow("page not built") << false;
}

void TstAppLatePages::presetImportUndoSendsAsWithThePage()
{
    QFETCH(bool, built);
    connectBoard();
    TPresetTable& upper = pages().upperPresets();
    // Drawbar 0 holds 5 before the import, so the undo has a non-zero value to send back.
    upper.setEntry(0, 0, 5);
    m_form->StateToControls();
    // Rows run with the page built before the import and without it, and both must send the same
    // lines.
    if (built)
        area()->UpperPage();
    const std::array<qint32, TPresetTable::entryCount> before = upper.entries();
    // Preset 0: drawbars 100 ... 108, a knob no list holds, switches 1 to 3.
    QByteArray lines;
    // Writes Line0 to Line10 with values 100 to 110 as the import file.
    for (int i = 0; i < 11; ++i)
        lines += "Line" + QByteArray::number(i) + "=" + QByteArray::number(100 + i) + "\r\n";
    const QString file = m_sim->dir.filePath("zr_upper.csv");
    WriteTestFile(file, lines);
    QStringList imported;
    // The import is expected to send each drawbar's new value and switches 1 to 3 as on.
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        imported << QStringLiteral("%1=%2!").arg(TPresetPages::kUpperDrawbarParam + n).arg(100 + n);
    for (int n = 1; n <= 3; ++n)
        imported << QStringLiteral("%1=255!").arg(TPresetPages::SwitchParam(n));
    m_sim->engine().clearReceived();

    m_prompter.fileNames.enqueue(file);
    m_form->MainMenu1()->ImportUpperPresets1()->trigger();
    QCOMPARE(ParameterWrites(m_sim->sentLines()), imported);
    const std::array<qint32, TPresetTable::entryCount> after = upper.entries();
    m_sim->engine().clearReceived();

    // Undo restores the table and sends drawbar 0 back to 5, the other drawbars and switches 1 to
    // 3 to 0.
    m_form->UndoStack()->undo();
    QVERIFY(upper.entries() == before);
    QStringList undone{QStringLiteral("%1=5!").arg(TPresetPages::kUpperDrawbarParam)};
    for (int n = 1; n < TUpperPage::kDrawbars; ++n)
        undone << QStringLiteral("%1=0!").arg(TPresetPages::kUpperDrawbarParam + n);
    for (int n = 1; n <= 3; ++n)
        undone << QStringLiteral("%1=0!").arg(TPresetPages::SwitchParam(n));
    QCOMPARE(ParameterWrites(m_sim->sentLines()), undone);
    m_sim->engine().clearReceived();

    // Redo restores the imported table and sends exactly the import's writes again.
    m_form->UndoStack()->redo();
    QVERIFY(upper.entries() == after);
    QCOMPARE(ParameterWrites(m_sim->sentLines()), imported);
    // Import, undo and redo leave the page as built or unbuilt as before; the accessor calls below
    // then build it if needed.
    QCOMPARE(area()->PageBuilt(TPageArea::UpperTab), built);
    QCOMPARE(area()->UpperPage()->TrackBarU(8)->value(), 108);
    QVERIFY(area()->UpperPage()->CheckBox(3)->isChecked());
}

QTEST_MAIN(TstAppLatePages)
#include "tst_app_latepages.moc"

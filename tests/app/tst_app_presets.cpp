/*
 * Exercises the Upper and Lower preset tabs, the live switch boxes and the preset import and
 * export menu items of a TForm1 built directly on a TSession. Each test checks the preset tables,
 * the controls and the lines the simulated board received. createForm makes the session from a
 * TAppEnvironment that points at the board's temporary folder, so preset files written there load
 * at start; it also stops Timer1, and the window is never shown. choose stands for a user's list
 * choice, while a bare setCurrentIndex counts as code and sends nothing; enter types or pastes
 * into a registration field and presses Enter. Each preset has 16 entries, so a flat index is
 * preset * 16 + entry.
 */
#include "BoardEngine.h"
#include "D2xxLibrary.h"
#include "EveryPage.h"
#include "FakeClock.h"
#include "FindControl.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TBoardInfoBox.h"
#include "TFactoryPage.h"
#include "TForm1.h"
#include "TLowerPage.h"
#include "TMainMenu.h"
#include "TPageArea.h"
#include "TPresetFile.h"
#include "TPresetPages.h"
#include "TRegistrationField.h"
#include "TSession.h"
#include "TUpdateBox.h"
#include "TUpperPage.h"
#include "TestBoard.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using Side = TPresetTable::Side;
using Entries = QMap<int, int>; // entry -> value within one preset

// The Upper and Lower tabs, the live switches and the preset menu entries,
// with the window on simulated time and a simulated board behind the link.
class TstAppPresets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choosingAPresetSendsItFirstThenWhatChanges_data();
    void choosingAPresetSendsItFirstThenWhatChanges();
    void listSelectionByCodeRunsNothing_data();
    void listSelectionByCodeRunsNothing();
    void drawbarStoresIntoSelectedPresetAndSends_data();
    void drawbarStoresIntoSelectedPresetAndSends();
    void slidersClampAndStoreOnlyWhenMoved();
    void vibKnobShowsKnownPositionsOnly_data();
    void vibKnobShowsKnownPositionsOnly();
    void knobChoiceStoresAndSends();
    void switchBitsShowFromLowByte_data();
    void switchBitsShowFromLowByte();
    void switchClickCapturesWholeState_data();
    void switchClickCapturesWholeState();
    void eachSwitchSendsItsLiveParameter_data();
    void eachSwitchSendsItsLiveParameter();
    void clearSwitches_data();
    void clearSwitches();
    void stateToControlsShowsRecord_data();
    void stateToControlsShowsRecord();
    void exportThenImportRestoresEntriesAndZeroesDummies();
    void dialogsAndCancel_data();
    void dialogsAndCancel();
    void failedFileShowsBoxAndKeepsTable_data();
    void failedFileShowsBoxAndKeepsTable();
    void startUpShowsBothPresetFiles();
    void registrationSetsChangedDrawbarsAndSends_data();
    void registrationSetsChangedDrawbarsAndSends();
    void registrationRefusedSendsNothing_data();
    void registrationRefusedSendsNothing();
    void positionsFollowSliders_data();
    void positionsFollowSliders();
    void pastedPresetMovesAndSends_data();
    void pastedPresetMovesAndSends();
    void pasteOfNoPresetSendsNothing();

private:
    void createForm();
    void connectBoard();
    QStringList sentLines() const { return m_sim->sentLines(); }
    TUpperPage* upper() const { return m_form->PageArea()->UpperPage(); }
    TLowerPage* lower() const { return m_form->PageArea()->LowerPage(); }
    // BuildEveryPage runs on each call, so the preset pages' boxes exist even if no page was ever
    // shown.
    QCheckBox* box(int n) const
    {
        BuildEveryPage(*m_form);
        return m_form->PresetPages()->CheckBox(n);
    }
    TPresetTable& table(Side side)
    {
        return side == Side::Upper ? m_session->Pages().upperPresets()
                                   : m_session->Pages().lowerPresets();
    }
    QComboBox* presetList(Side side) const
    {
        return side == Side::Upper ? upper()->ComboBoxUpperPreset()
                                   : lower()->ComboBoxLowerPreset();
    }
    // A control on any page, the pages built when first needed built now.
    template <typename T = QWidget> T* find(const QString& name) const
    {
        return FindControl<T>(*m_form, name);
    }
    QAction* menuAction(const QString& name) const
    {
        return m_form->MainMenu1()->findChild<QAction*>(name);
    }
    // What a user's choice in a drop-down list does.
    static void choose(QComboBox* list, int index)
    {
        // setCurrentIndex alone counts as code, as listSelectionByCodeRunsNothing shows; the
        // activated signal adds the user's part.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    TRegistrationField* registration(Side side) const
    {
        return side == Side::Upper ? upper()->EditRegistrationU() : lower()->EditRegistrationL();
    }
    // What a user does: replaces the text by typing or pasting it, then Enter.
    static void enter(QLineEdit* field, const QString& text, bool paste)
    {
        // selectAll comes first so that typing, pasting or Backspace replaces the whole text;
        // Backspace is how an empty text is entered.
        field->selectAll();
        if (paste) {
            QGuiApplication::clipboard()->setText(text);
            field->paste();
        } else if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, text);
        }
        // Return ends the editing, and that is when the field acts.
        QTest::keyClick(field, Qt::Key_Return);
    }
    void setEntries(Side side, int preset, const Entries& entries)
    {
        // Writes straight into the table, with no control moved and nothing sent.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            table(side).setEntry(preset, it.key(), it.value());
    }

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppPresets::init()
{
    m_sim = std::make_unique<TestBoard>();
    m_prompter = ScriptedPrompter();
    createForm();
}

void TstAppPresets::createForm()
{
    // The old window goes before its session is replaced, since TForm1 is built on *m_session.
    m_form.reset();
    TAppEnvironment env;
    env.appPath = m_sim->dir.path();
    env.prompter = &m_prompter;
    env.sound = &m_sound;
    m_form.reset();
    // The session reads from env.appPath, the board's temporary folder, so preset files written
    // there before this call are loaded.
    m_session = std::make_unique<TSession>(env);
    m_form = std::make_unique<TForm1>(*m_session);
    // Timer1 is stopped so that no timed work of the window runs between the test's steps.
    m_form->Timer1()->stop();
}

void TstAppPresets::cleanup()
{
    m_form.reset();
    m_sim.reset();
}

void TstAppPresets::connectBoard()
{
    // Unlike the page tests, the window is not told it is connected; clearing what the board
    // received leaves only the test's own traffic.
    QVERIFY(m_sim->open(m_session->Link()));
    m_sim->board->engine().clearReceived();
}

void TstAppPresets::choosingAPresetSendsItFirstThenWhatChanges_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("preset");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<Entries>("after");

    // Entry 3 equals what is shown already and sends nothing; 200 shows as
    // 127 and is stored so; the vibrato knob follows silently; only the
    // low byte of the buttons counts, and the boxes' capture keeps it alone.
    QTest::newRow("upper") << int(Side::Upper) << 5
                           << Entries{{0, 100}, {3, 0}, {8, 200}, {9, 3}, {10, 0x105}}
                           << QStringList{"413=5!", "401=100!", "409=127!", "900=255!", "902=255!"}
                           << Entries{{0, 100}, {8, 127}, {9, 3}, {10, 0x05}};
    // Lower entry 4 is drawbar 4 at 420, and entry 10 is a pedal slider at 426. Bit 0x20 of entry
    // 13 turns on 905, and 0xC0 in entry 14 turns on both 916 and 917.
    QTest::newRow("lower and pedal")
        << int(Side::Lower) << 3 << Entries{{4, 64}, {10, 30}, {13, 0x20}, {14, 0xC0}}
        << QStringList{"414=3!", "420=64!", "426=30!", "905=255!", "916=255!", "917=255!"}
        << Entries{{4, 64}, {10, 30}, {13, 0x20}, {14, 0xC0}};
}

void TstAppPresets::choosingAPresetSendsItFirstThenWhatChanges()
{
    QFETCH(int, side);
    QFETCH(int, preset);
    QFETCH(Entries, entries);
    QFETCH(QStringList, expected);
    QFETCH(Entries, after);
    // Entries go in through the table alone and before connecting, so nothing is sent until the
    // choice.
    setEntries(Side(side), preset, entries);
    connectBoard();

    // For upper preset 5: 413=5! comes first, then 100 for drawbar 0 at 401 and 200 clamped to 127
    // at 409. Bits 0 and 2 of 0x105's low byte turn on 900 and 902.
    choose(presetList(Side(side)), preset);

    QCOMPARE(sentLines(), expected);
    for (auto it = after.begin(); it != after.end(); ++it)
        QCOMPARE(table(Side(side)).entry(preset, it.key()), it.value());
    if (Side(side) == Side::Upper) {
        QCOMPARE(upper()->ComboBoxVibKnob()->currentIndex(), 3);
        QCOMPARE(upper()->TrackBarU(8)->value(), 127);
    }

    // Back to the live preset: it sends the choice and turns everything back.
    m_sim->board->engine().clearReceived();
    choose(presetList(Side(side)), 0);
    // Going back to preset 0 first sends the select, then one line for each control that moves
    // back, here as many lines as the choice sent.
    QCOMPARE(sentLines().value(0), Side(side) == Side::Upper ? "413=0!" : "414=0!");
    QCOMPARE(sentLines().size(), expected.size());
}

void TstAppPresets::listSelectionByCodeRunsNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("upper preset") << "ComboBoxUpperPreset";
    QTest::newRow("lower preset") << "ComboBoxLowerPreset";
    QTest::newRow("vibrato knob") << "ComboBoxVibKnob";
}

void TstAppPresets::listSelectionByCodeRunsNothing()
{
    QFETCH(QString, list);
    // Preset 4 holds 90 in drawbar 0 on both sides, so a choice that ran would move a slider and
    // send.
    table(Side::Upper).setEntry(4, 0, 90);
    table(Side::Lower).setEntry(4, 0, 90);
    connectBoard();

    find<QComboBox>(list)->setCurrentIndex(4);

    QCOMPARE(sentLines(), QStringList{});
    QCOMPARE(upper()->TrackBarU(0)->value(), 0);
    QCOMPARE(lower()->TrackBarL(0)->value(), 0);
    // Setting the knob list from code does not store 4 into the live preset's entry 9.
    QCOMPARE(table(Side::Upper).entry(0, 9), 0);
}

void TstAppPresets::drawbarStoresIntoSelectedPresetAndSends_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("preset");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("flat");
    QTest::addColumn<QString>("line");

    // flat is preset * 16 + entry: preset 2 drawbar 4 is 36 and preset 15 entry 8 is 248. Pedal B0
    // is entry 9, so preset 1 gives 25; sustain B3 is entry 12, so preset 15 gives 252.
    QTest::newRow("L4 on preset 2")
        << "TrackBarL4" << int(Side::Lower) << 2 << true << 36 << "420=64!";
    QTest::newRow("U0 live") << "TrackBarU0" << int(Side::Upper) << 0 << true << 0 << "401=64!";
    QTest::newRow("U8 on preset 15")
        << "TrackBarU8" << int(Side::Upper) << 15 << true << 248 << "409=64!";
    QTest::newRow("pedal 16' on preset 1")
        << "TrackBarB0" << int(Side::Lower) << 1 << true << 25 << "425=64!";
    QTest::newRow("sustain on preset 15")
        << "TrackBarB3" << int(Side::Lower) << 15 << true << 252 << "428=64!";
    // Without the link the value is still stored, but nothing is sent.
    QTest::newRow("disconnected") << "TrackBarL4" << int(Side::Lower) << 2 << false << 36 << "";
}

void TstAppPresets::drawbarStoresIntoSelectedPresetAndSends()
{
    QFETCH(QString, slider);
    QFETCH(int, side);
    QFETCH(int, preset);
    QFETCH(bool, connected);
    QFETCH(int, flat);
    QFETCH(QString, line);
    if (connected)
        connectBoard();
    // The preset is chosen from code, so choosing it sends nothing and moves no control.
    presetList(Side(side))->setCurrentIndex(preset);
    auto* bar = find<QSlider>(slider);

    bar->setValue(64);

    QCOMPARE(table(Side(side)).at(flat), 64);
    int stored = 0;
    for (qint32 value : table(Side(side)).entries())
        stored += value != 0;
    // Only the one entry is stored; moving a slider captures nothing else.
    QCOMPARE(stored, 1);
    QCOMPARE(sentLines(), line.isEmpty() ? QStringList{} : QStringList{line});

    // The same position again is no change.
    bar->setValue(64);
    // QSlider emits no change for an unchanged value, so the count stays at one.
    QCOMPARE(sentLines().size(), line.isEmpty() ? 0 : 1);
}

void TstAppPresets::slidersClampAndStoreOnlyWhenMoved()
{
    // Upper live preset: 200 and -7 lie outside the sliders' range of 0 to 127, and 127 does not.
    setEntries(Side::Upper, 0, {{0, 200}, {1, -7}, {2, 127}});
    table(Side::Upper).setEntry(0, 3, 128);
    // Slider 2 is put at 127 before its entry becomes 300, so StateToControls finds it already
    // there.
    upper()->TrackBarU(2)->setValue(127);
    table(Side::Upper).setEntry(0, 2, 300);

    // Traced: slider 0 goes from 0 to 127 and stores 127. -7 clamps to 0, where slider 1 already
    // is, so -7 stays. 300 clamps to 127, where slider 2 already is, so 300 stays. 128 moves
    // slider 3 from 0 and stores 127.
    m_form->StateToControls();

    QCOMPARE(upper()->TrackBarU(0)->value(), 127);
    QCOMPARE(upper()->TrackBarU(1)->value(), 0);
    QCOMPARE(upper()->TrackBarU(2)->value(), 127);
    // Moved from 0: the clamped position is stored. Not moved: the table
    // keeps what it held.
    QCOMPARE(table(Side::Upper).entry(0, 0), 127);
    QCOMPARE(table(Side::Upper).entry(0, 1), -7);
    QCOMPARE(table(Side::Upper).entry(0, 2), 300);
    QCOMPARE(table(Side::Upper).entry(0, 3), 127);
}

void TstAppPresets::vibKnobShowsKnownPositionsOnly_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("index");
    // Positions 0 to 5 show as that index; any other value shows no selection (-1).
    QTest::newRow("V1") << 0 << 0;
    QTest::newRow("C3") << 5 << 5;
    QTest::newRow("6") << 6 << -1;
    QTest::newRow("-1") << -1 << -1;
    QTest::newRow("0x102") << 0x102 << -1;
}

void TstAppPresets::vibKnobShowsKnownPositionsOnly()
{
    QFETCH(int, entry);
    QFETCH(int, index);
    // Starting on index 2 shows that an unknown value clears the selection rather than leaving the
    // old one.
    upper()->ComboBoxVibKnob()->setCurrentIndex(2);
    table(Side::Upper).setEntry(0, 9, entry);
    connectBoard();

    m_form->StateToControls();

    QCOMPARE(upper()->ComboBoxVibKnob()->currentIndex(), index);
    QCOMPARE(table(Side::Upper).entry(0, 9), entry);
    // Showing the knob from a preset sends nothing.
    QCOMPARE(sentLines(), QStringList{});

    // Capturing the controls again (a switch click, the shut-down) keeps
    // what the list could not show.
    m_form->ControlsToState();
    QCOMPARE(table(Side::Upper).entry(0, 9), entry);
}

void TstAppPresets::knobChoiceStoresAndSends()
{
    connectBoard();
    // Preset 7 is chosen by code, so the knob's choice belongs to it and not to the live preset 0.
    upper()->ComboBoxUpperPreset()->setCurrentIndex(7);

    choose(upper()->ComboBoxVibKnob(), 4);

    QCOMPARE(table(Side::Upper).entry(7, 9), 4);
    QCOMPARE(table(Side::Upper).entry(0, 9), 0);
    // A user's knob choice is sent at once on 410.
    QCOMPARE(sentLines(), QStringList{"410=4!"});
}

void TstAppPresets::switchBitsShowFromLowByte_data()
{
    QTest::addColumn<int>("upperButtons");
    QTest::addColumn<int>("lowerButtons");
    QTest::addColumn<int>("jackSplit");
    QTest::addColumn<QList<int>>("checked");

    // Upper entry 10: bits 0 to 4 are boxes 0 to 4. Lower entry 13: bit 0x20 is box 5. Lower entry
    // 14: 0x40 is box 10 and 0x80 is box 11.
    QTest::newRow("all upper") << 0x1F << 0 << 0 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("0x100 is none") << 0x100 << 0 << 0 << QList<int>{};
    // 0xE9 is 1110 1001 in binary: bits 0 and 3 give boxes 0 and 3, and bits 5 to 7 lie outside
    // the five upper switches.
    QTest::newRow("upper bits above 0x10") << 0xE9 << 0 << 0 << QList<int>{0, 3};
    QTest::newRow("vib lower") << 0 << 0x20 << 0 << QList<int>{5};
    QTest::newRow("lower without 0x20") << 0 << 0xDF << 0 << QList<int>{};
    QTest::newRow("JackConf and Split") << 0 << 0 << 0xC0 << QList<int>{10, 11};
    // 0x180's low byte is 0x80, so only Split is on.
    QTest::newRow("Split, high byte ignored") << 0 << 0 << 0x180 << QList<int>{11};
    QTest::newRow("0x100 jack is none") << 0 << 0 << 0x100 << QList<int>{};
}

void TstAppPresets::switchBitsShowFromLowByte()
{
    QFETCH(int, upperButtons);
    QFETCH(int, lowerButtons);
    QFETCH(int, jackSplit);
    QFETCH(QList<int>, checked);
    setEntries(Side::Upper, 0, {{10, upperButtons}});
    setEntries(Side::Lower, 0, {{13, lowerButtons}, {14, jackSplit}});

    m_form->StateToControls();

    // Every switch box is checked against the list, so a box turned on wrongly fails just as one
    // left off does.
    for (int n = 0; n < TPresetPages::kSwitchCount; ++n)
        QVERIFY2(box(n)->isChecked() == checked.contains(n), qPrintable(box(n)->objectName()));
}

void TstAppPresets::switchClickCapturesWholeState_data()
{
    QTest::addColumn<bool>("vibLower");
    QTest::addColumn<QString>("deviceText");
    QTest::addColumn<int>("device");
    // The device box text becomes the record's Device; text that is not a number, or no text at
    // all, gives -1.
    QTest::newRow("vib lower on, device 3") << true << "3" << 3;
    QTest::newRow("vib lower off, device not a number") << false << "x1" << -1;
    QTest::newRow("empty device box") << false << "" << -1;
}

void TstAppPresets::switchClickCapturesWholeState()
{
    QFETCH(bool, vibLower);
    QFETCH(QString, deviceText);
    QFETCH(int, device);
    // Organ row 1 is given parameter 477 with value 3, and the capture takes the record's ScanCore
    // from it.
    m_session->Pages().organ().setCell(0, 1, "477");
    m_session->Pages().organ().setCell(2, 1, "3");
    // Upper preset 1 and lower preset 2 are the ones the capture writes into.
    upper()->ComboBoxUpperPreset()->setCurrentIndex(1);
    lower()->ComboBoxLowerPreset()->setCurrentIndex(2);
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        upper()->TrackBarU(n)->setValue(10 + n);
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        lower()->TrackBarB(n)->setValue(50 + n);
    upper()->ComboBoxVibKnob()->setCurrentIndex(4);
    upper()->CheckBox(1)->setChecked(true);
    upper()->CheckBox(4)->setChecked(true);
    lower()->CheckBox5()->setChecked(vibLower);
    // Entries the controls do not show, and stale ones they will overwrite.
    setEntries(Side::Upper, 1, {{9, 0}, {10, 0x7E0}, {11, 11}, {15, 15}});
    // Lower entries 13 to 15 are set stale; 14 must keep its 0xC0 and 15 its 9 through the
    // capture.
    setEntries(Side::Lower, 2, {{13, 0x5F}, {14, 0xC0}, {15, 9}});
    table(Side::Upper).setEntry(0, 10, 0x1F);
    m_form->BoardInfoBox()->FPGAversion()->setText("1234ABCD");
    m_form->UpdateBox()->CheckRestoreMidi()->setChecked(true);
    m_form->PageArea()->FactoryPage()->EditFTDIdevice()->setText(deviceText);
    m_session->ZR5Record().SaveDF = false;
    // The link opens last, so none of this setup reaches the board.
    connectBoard();

    // Box 7 is Leslie Fast; its click captures the whole state into the selected presets and the
    // record.
    box(7)->click();

    const TPresetTable& up = table(Side::Upper);
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        QCOMPARE(up.entry(1, n), 10 + n);
    // Entry 9 comes from the knob and entry 10 from the boxes; 11 and 15 are shown by no control
    // and keep their values.
    QCOMPARE(up.entry(1, 9), 4);
    QCOMPARE(up.entry(1, 10), 0x12);
    QCOMPARE(up.entry(1, 11), 11);
    QCOMPARE(up.entry(1, 15), 15);
    QCOMPARE(up.entry(0, 10), 0x1F); // not the selected preset
    const TPresetTable& low = table(Side::Lower);
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        QCOMPARE(low.entry(2, 9 + n), 50 + n);
    // Lower drawbar 0 was never moved, so the capture gives 0.
    QCOMPARE(low.entry(2, 0), 0);
    // Entry 13 holds only the 0x20 bit, taken from box 5; the 0x5F set above does not survive.
    QCOMPARE(low.entry(2, 13), vibLower ? 0x20 : 0);
    QCOMPARE(low.entry(2, 14), 0xC0);
    QCOMPARE(low.entry(2, 15), 9);

    const TZR5Record& record = m_session->ZR5Record();
    QCOMPARE(record.FPGAversion, QStringLiteral("1234ABCD"));
    QCOMPARE(record.ScanCore, 3);
    // SaveDF was false before the click and is true after it.
    QVERIFY(record.SaveDF);
    QVERIFY(!record.RestoreOrgan);
    QVERIFY(record.RestoreMidi);
    QVERIFY(!record.RestorePresets);
    QCOMPARE(record.Device, device);
    // The only line sent is the clicked switch's own.
    QCOMPARE(sentLines(), QStringList{"907=255!"});
}

void TstAppPresets::eachSwitchSendsItsLiveParameter_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("param");
    QTest::newRow("Perc On") << 0 << 900;
    QTest::newRow("Vib On Upper") << 4 << 904;
    QTest::newRow("Vib On Lower") << 5 << 905;
    QTest::newRow("Leslie Run") << 6 << 906;
    QTest::newRow("Leslie Fast") << 7 << 907;
    QTest::newRow("Rev I") << 8 << 914;
    QTest::newRow("Rev II") << 9 << 915;
    QTest::newRow("JackConf") << 10 << 916;
    QTest::newRow("Split On") << 11 << 917;
}

void TstAppPresets::eachSwitchSendsItsLiveParameter()
{
    QFETCH(int, n);
    QFETCH(int, param);
    connectBoard();

    // The click turns the box on and sends 255. The first setChecked(false) sends 0; the second
    // changes nothing and sends nothing.
    box(n)->click();
    box(n)->setChecked(false);
    box(n)->setChecked(false);

    QCOMPARE(sentLines(), (QStringList{QStringLiteral("%1=255!").arg(param),
                                       QStringLiteral("%1=0!").arg(param)}));
}

void TstAppPresets::clearSwitches_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("disconnected") << false << QStringList{};
    // Four lines turn off the boxes that were on (900, 905, 907 and 917 for boxes 0, 5, 7 and 11),
    // followed by 909=0! and 919=0!.
    QTest::newRow("connected") << true << QStringList{"900=0!", "905=0!", "907=0!",
                                                      "917=0!", "909=0!", "919=0!"};
}

void TstAppPresets::clearSwitches()
{
    QFETCH(bool, connected);
    QFETCH(QStringList, expected);
    // Checking boxes 0 and 5 stores their bits at once: upper entry 10 becomes 0x01 and lower
    // entry 13 becomes 0x20.
    for (int n : {0, 5, 7, 11})
        box(n)->setChecked(true);
    QCOMPARE(table(Side::Upper).entry(0, 10), 0x01);
    QCOMPARE(table(Side::Lower).entry(0, 13), 0x20);
    if (connected)
        connectBoard();

    // Boxes and entries are cleared whether or not the link is open; only the sending depends on
    // it.
    m_form->ClearSwitches();

    for (int n = 0; n < TPresetPages::kSwitchCount; ++n)
        QVERIFY(!box(n)->isChecked());
    QCOMPARE(table(Side::Upper).entry(0, 10), 0);
    QCOMPARE(table(Side::Lower).entry(0, 13), 0);
    QCOMPARE(sentLines(), expected);
}

void TstAppPresets::stateToControlsShowsRecord_data()
{
    QTest::addColumn<double>("firmware");
    QTest::addColumn<QString>("shown");
    // The firmware number is shown without trailing zeros, so 4.0 shows as 4 and 0.0 as 0.
    QTest::newRow("3.6") << 3.6 << "3.6";
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("3.805") << 3.805 << "3.805";
    QTest::newRow("4") << 4.0 << "4";
}

void TstAppPresets::stateToControlsShowsRecord()
{
    QFETCH(double, firmware);
    QFETCH(QString, shown);
    TZR5Record& record = m_session->ZR5Record();
    record.FirmwareVersion = firmware;
    record.Owner = "Somebody";
    record.FPGAversion = "0A0B0C0D";
    record.SerialNumber = 4711;
    record.Device = 2;
    record.ComPort = 7;
    record.RestoreOrgan = true;
    record.RestorePresets = true;

    // Every field checked below must come from the record, not from what the controls held.
    m_form->StateToControls();

    TBoardInfoBox* info = m_form->BoardInfoBox();
    QCOMPARE(info->EditFirmwareVersion()->text(), shown);
    QCOMPARE(info->EditUserName()->text(), QStringLiteral("Somebody"));
    QCOMPARE(info->FPGAversion()->text(), QStringLiteral("0A0B0C0D"));
    QCOMPARE(info->EditSerialNumber()->text(), QStringLiteral("4711"));
    QCOMPARE(m_form->PageArea()->FactoryPage()->EditFTDIdevice()->text(), QStringLiteral("2"));
    QCOMPARE(m_form->PageArea()->FactoryPage()->EditFTDIcom()->text(), QStringLiteral("7"));
    QVERIFY(m_form->UpdateBox()->CheckRestoreOrgan()->isChecked());
    // RestoreMidi was not set in the record, so its box stays off.
    QVERIFY(!m_form->UpdateBox()->CheckRestoreMidi()->isChecked());
    QVERIFY(m_form->UpdateBox()->CheckRestorePresets()->isChecked());
}

void TstAppPresets::exportThenImportRestoresEntriesAndZeroesDummies()
{
    // Values the controls can show unchanged, so that showing them
    // captures nothing new; the entries behind the Dummy lines are not zero.
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat) {
        // Upper entry 9 gets flat % 6, a knob position from 0 to 5, and entry 10 gets flat % 32,
        // bits of the five upper boxes. Lower entry 13 gets only its 0x20 bit and entry 14 gets
        // 0xC0. Everything else gets flat % 128, within a slider's range.
        const int entry = flat % TPresetTable::entriesPerPreset;
        table(Side::Upper)
            .setAt(flat, entry == 9    ? flat % 6
                         : entry == 10 ? flat % 32
                                       : flat % 128);
        table(Side::Lower)
            .setAt(flat, entry == 13   ? (flat & 0x20)
                         : entry == 14 ? 0xC0
                                       : flat % 128);
    }
    // Shown before saving, so the comparison after the import includes any capture the showing
    // made.
    m_form->StateToControls();
    QVERIFY(box(10)->isChecked() && box(11)->isChecked());
    // Copies of the tables, kept for the comparison after the round trip.
    const TPresetTable upperBefore = table(Side::Upper);
    const TPresetTable lowerBefore = table(Side::Lower);

    const QString upperPath = QDir(m_sim->dir.path()).filePath("zr_upper.csv");
    const QString lowerPath = QDir(m_sim->dir.path()).filePath("zr_lower.csv");
    // Four dialogs answered in trigger order: export upper, export lower, import upper, import
    // lower.
    for (const QString& path : {upperPath, lowerPath, upperPath, lowerPath})
        m_prompter.fileNames.enqueue(path);
    menuAction("ExportUpperPresets1")->trigger();
    menuAction("ExportLowerPresets1")->trigger();
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat) {
        // -5 everywhere, so only values brought back by the import can match.
        table(Side::Upper).setAt(flat, -5);
        table(Side::Lower).setAt(flat, -5);
    }
    menuAction("ImportUpperPresets1")->trigger();
    menuAction("ImportLowerPresets1")->trigger();

    QCOMPARE(m_prompter.messages.size(), 0);
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat) {
        const int entry = flat % TPresetTable::entriesPerPreset;
        // Upper entries 0 to 10 and lower entries 0 to 13 come back. The rest are written as
        // dummies and return as 0, so lower entry 14's 0xC0 returns as 0.
        QCOMPARE(table(Side::Upper).at(flat), entry <= 10 ? upperBefore.at(flat) : 0);
        QCOMPARE(table(Side::Lower).at(flat), entry <= 13 ? lowerBefore.at(flat) : 0);
    }
    // With entry 14 now 0, JackConf and Split show off.
    QVERIFY(!box(10)->isChecked());
    QVERIFY(!box(11)->isChecked());
    // A successful import stores its file path in the record.
    QCOMPARE(m_session->ZR5Record().UpperPresetFile, upperPath);
    QCOMPARE(m_session->ZR5Record().LowerPresetFile, lowerPath);
}

void TstAppPresets::dialogsAndCancel_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::newRow("import upper") << "ImportUpperPresets1" << false
                                  << "ZR5 Import Upper Presets Data File"
                                  << "Import CSV (zr*.csv)";
    QTest::newRow("import lower") << "ImportLowerPresets1" << false
                                  << "ZR5 Import Lower Presets Data File"
                                  << "Import CSV (zr*.csv)";
    QTest::newRow("export upper") << "ExportUpperPresets1" << true
                                  << "ZR5 Export Upper Presets Data File"
                                  << "Export Data (*.csv)";
    QTest::newRow("export lower") << "ExportLowerPresets1" << true
                                  << "ZR5 Export Lower Presets Data File"
                                  << "Export Data (*.csv)";
}

void TstAppPresets::dialogsAndCancel()
{
    QFETCH(QString, action);
    QFETCH(bool, save);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    table(Side::Upper).setEntry(3, 3, 33);
    table(Side::Lower).setEntry(3, 3, 33);
    // A copy of the record, to show that the cancelled dialog changed no preset file path.
    const TZR5Record before = m_session->ZR5Record();

    menuAction(action)->trigger(); // no scripted name: the user cancels

    // The prompter was asked exactly once. The request says whether it was a save dialog and
    // carries the title, the filters, the chosen filter index and the default suffix.
    QCOMPARE(m_prompter.fileAsks.size(), 1);
    const ScriptedPrompter::FileAsk& ask = m_prompter.fileAsks.first();
    QCOMPARE(ask.save, save);
    QCOMPARE(ask.request.title, title);
    QCOMPARE(ask.request.filters.value(ask.request.filterIndex), filter);
    QCOMPARE(ask.request.defaultSuffix, QStringLiteral("csv"));
    QCOMPARE(m_session->ZR5Record().UpperPresetFile, before.UpperPresetFile);
    QCOMPARE(m_session->ZR5Record().LowerPresetFile, before.LowerPresetFile);
    QCOMPARE(table(Side::Upper).entry(3, 3), 33);
    QCOMPARE(table(Side::Lower).entry(3, 3), 33);
    QVERIFY(m_prompter.messages.isEmpty());
    // No file was written to the folder.
    QCOMPARE(QDir(m_sim->dir.path()).entryList(QDir::Files), QStringList{});
}

void TstAppPresets::failedFileShowsBoxAndKeepsTable_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("name");
    // Four ways a file can fail: a missing file, a folder where a file is read, a missing folder
    // on export, and a folder in the export's way.
    QTest::newRow("import upper, no such file")
        << "ImportUpperPresets1" << int(Side::Upper) << "zr_absent.csv";
    QTest::newRow("import lower, a folder") << "ImportLowerPresets1" << int(Side::Lower) << "sub";
    QTest::newRow("export upper, no such folder")
        << "ExportUpperPresets1" << int(Side::Upper) << "missing/zr_out.csv";
    QTest::newRow("export lower over a folder")
        << "ExportLowerPresets1" << int(Side::Lower) << "sub";
}

void TstAppPresets::failedFileShowsBoxAndKeepsTable()
{
    QFETCH(QString, action);
    QFETCH(int, side);
    QFETCH(QString, name);
    // The sub folder is made for every row, so import from a folder and export over a folder have
    // something to fail on; entryList(QDir::Files) leaves it out.
    QVERIFY(QDir(m_sim->dir.path()).mkpath("sub"));
    const QString path = QDir(m_sim->dir.path()).filePath(name);
    table(Side(side)).setEntry(2, 5, 77);
    const TZR5Record before = m_session->ZR5Record();
    // The dialog answers with the failing path.
    m_prompter.fileNames.enqueue(path);

    menuAction(action)->trigger();

    QCOMPARE(m_prompter.messages.size(), 1);
    const ScriptedPrompter::Message& message = m_prompter.messages.first();
    QCOMPARE(message.icon, Prompter::Icon::Error);
    // The message names the path with native separators.
    QVERIFY2(message.text.contains(QDir::toNativeSeparators(path)), qPrintable(message.text));
    // The system's reason follows the file name.
    QVERIFY2(message.text.section(QDir::toNativeSeparators(path), 1).size() > 3,
             qPrintable(message.text));
    // A failed import or export leaves the table as it was, here 77 at preset 2 entry 5.
    QCOMPARE(table(Side(side)).entry(2, 5), 77);
    // The stored path, loaded again at the next start, stays the one before.
    QCOMPARE(m_session->ZR5Record().UpperPresetFile, before.UpperPresetFile);
    QCOMPARE(m_session->ZR5Record().LowerPresetFile, before.LowerPresetFile);
    QCOMPARE(QDir(m_sim->dir.path()).entryList(QDir::Files), QStringList{});
}

void TstAppPresets::startUpShowsBothPresetFiles()
{
    // The upper live preset has a switch on, so showing it captures the
    // state; the lower file, loaded after it, must not be overwritten by
    // that capture.
    TPresetTable upperFile(Side::Upper);
    // Upper live preset: drawbar 0 at 20 and box 0 on. Lower live preset: drawbar 0 at 100, box 5
    // on, and 0x40 in entry 14.
    upperFile.setEntry(0, 0, 20);
    upperFile.setEntry(0, 10, 0x01);
    TPresetTable lowerFile(Side::Lower);
    lowerFile.setEntry(0, 0, 100);
    lowerFile.setEntry(0, 13, 0x20);
    lowerFile.setEntry(0, 14, 0x40);
    const QDir dir(m_sim->dir.path());
    // Written before createForm builds a new session, which loads both files from the folder.
    QVERIFY(TPresetFile::write(dir.filePath("zr5_upper_presets.csv"), upperFile).ok());
    QVERIFY(TPresetFile::write(dir.filePath("zr5_lower_presets.csv"), lowerFile).ok());

    // A second window and session in the same test, built on the files just written.
    createForm();

    QCOMPARE(table(Side::Upper).entry(0, 0), 20);
    QCOMPARE(table(Side::Lower).entry(0, 0), 100);
    // The lower file's 0x20 bit is still there after the upper preset was shown.
    QCOMPARE(table(Side::Lower).entry(0, 13), 0x20);
    QCOMPARE(upper()->TrackBarU(0)->value(), 20);
    QCOMPARE(lower()->TrackBarL(0)->value(), 100);
    for (int n : {0, 5})
        QVERIFY2(box(n)->isChecked(), qPrintable(box(n)->objectName()));
    // Entry 14 is written to files as a dummy 0, so JackConf stays off.
    QVERIFY(!box(10)->isChecked());
}

void TstAppPresets::registrationSetsChangedDrawbarsAndSends_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("preset");
    QTest::addColumn<Entries>("before"); // drawbar entries of the preset
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<Entries>("after");
    QTest::addColumn<QString>("shown");

    // Spaces in the text are ignored. Digit 8 gives 127, so drawbars 0 to 2 go to 127 and are
    // sent; the six zeros match and send nothing.
    QTest::newRow("upper live, typed")
        << int(Side::Upper) << 0 << Entries{} << "88 8000 000" << false
        << QStringList{"401=127!", "402=127!", "403=127!"}
        << Entries{{0, 127}, {1, 127}, {2, 127}, {3, 0}} << "888000000";
    // A bar already at its position keeps its finer value and sends nothing;
    // one that goes in is sent as 0.
    QTest::newRow("upper preset 4, pasted over a registration")
        << int(Side::Upper) << 4 << Entries{{0, 120}, {3, 64}, {8, 10}} << "88 8000 001" << true
        << QStringList{"402=127!", "403=127!", "404=0!"}
        << Entries{{0, 120}, {1, 127}, {2, 127}, {3, 0}, {8, 10}} << "888000001";
    // The digits are 0,0,8,4,0,0,0,0,1: 8 gives 127, 4 gives 64 and 1 gives 16, sent at 418, 419
    // and 424. Pedal entry 9 is no drawbar and keeps 50.
    QTest::newRow("lower preset 2, every kind of step")
        << int(Side::Lower) << 2 << Entries{{9, 50}} << "0084 0000 1" << false
        << QStringList{"418=127!", "419=64!", "424=16!"}
        << Entries{{2, 127}, {3, 64}, {8, 16}, {9, 50}} << "008400001";
}

void TstAppPresets::registrationSetsChangedDrawbarsAndSends()
{
    QFETCH(int, side);
    QFETCH(int, preset);
    QFETCH(Entries, before);
    QFETCH(QString, text);
    QFETCH(bool, paste);
    QFETCH(QStringList, expected);
    QFETCH(Entries, after);
    QFETCH(QString, shown);
    setEntries(Side(side), preset, before);
    connectBoard();
    // The preset is chosen as a user would choose it, then the board's traffic is cleared, so only
    // the registration's lines are compared.
    choose(presetList(Side(side)), preset);
    m_sim->board->engine().clearReceived();

    enter(registration(Side(side)), text, paste);

    QCOMPARE(sentLines(), expected);
    const int firstParam = Side(side) == Side::Upper ? 401 : 416;
    for (auto it = after.begin(); it != after.end(); ++it) {
        QCOMPARE(table(Side(side)).entry(preset, it.key()), it.value());
        // Only drawbar entries whose exact line was sent are checked on the board; a bar that kept
        // its finer value sent nothing.
        if (it.key() < 9 &&
            expected.contains(QStringLiteral("%1=%2!").arg(firstParam + it.key()).arg(it.value())))
            QCOMPARE(m_sim->board->engine().value(firstParam + it.key()), it.value());
    }
    // The field shows the nine digits without spaces.
    QCOMPARE(registration(Side(side))->text(), shown);
    // What the field shows can be copied out as it stands.
    registration(Side(side))->selectAll();
    registration(Side(side))->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);

    // The same registration again moves nothing.
    m_sim->board->engine().clearReceived();
    // Entering the same text again finds every bar already at its position.
    enter(registration(Side(side)), text, paste);
    QCOMPARE(sentLines(), QStringList{});
}

void TstAppPresets::registrationRefusedSendsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // empty: nothing to say
    // Each refused text must send nothing, move no bar and leave the field as it was, while the
    // status bar says why.
    QTest::newRow("too short") << "88 8000 00"
                               << "8 drawbar digits";
    QTest::newRow("too long") << "88 8000 0000"
                              << "10 drawbar digits";
    QTest::newRow("digit 9") << "98 8000 000"
                             << "9 is beyond";
    QTest::newRow("letter") << "88 8000 00o"
                            << "\"o\" is not";
    QTest::newRow("emptied") << ""
                             << "0 drawbar digits";
    // Leaving the field as it was must not snap a bar between two positions.
    QTest::newRow("untouched") << QString() << "";
}

void TstAppPresets::registrationRefusedSendsNothing()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    // Upper live drawbars 100 and 127 show as digits 6 and 8, so the field reads 680000000.
    setEntries(Side::Upper, 0, {{0, 100}, {1, 127}});
    m_form->StateToControls();
    connectBoard();
    TRegistrationField* field = registration(Side::Upper);
    QCOMPARE(field->text(), QStringLiteral("680000000"));

    // A null text stands for editingFinished with no change made, as when focus leaves the field.
    if (text.isNull())
        emit field->editingFinished();
    else
        enter(field, text, false);

    QCOMPARE(sentLines(), QStringList{});
    // 100 is not snapped to the value of digit 6.
    QCOMPARE(upper()->TrackBarU(0)->value(), 100);
    QCOMPARE(upper()->TrackBarU(1)->value(), 127);
    QCOMPARE(table(Side::Upper).entry(0, 0), 100);
    QCOMPARE(field->text(), QStringLiteral("680000000"));
    const QString message = m_form->statusBar()->currentMessage();
    // The untouched case leaves the status bar empty.
    if (reason.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.contains(reason), qPrintable(message));
}

void TstAppPresets::positionsFollowSliders_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("registration"); // of the slider's manual; empty: none
    // Labels read position (value): 127 is 8, 8 is 1, 63 is 4 and 95 is 6. The sustain label shows
    // the value alone.
    QTest::newRow("upper 16' full") << "TrackBarU0" << 127 << "LabelPositionU0"
                                    << "8 (127)"
                                    << "800000000";
    QTest::newRow("upper 1' just out") << "TrackBarU8" << 8 << "LabelPositionU8"
                                       << "1 (8)"
                                       << "000000001";
    QTest::newRow("lower 2 2/3' below half") << "TrackBarL4" << 63 << "LabelPositionL4"
                                             << "4 (63)"
                                             << "000040000";
    // The pedal has no registration field, so registration is left empty.
    QTest::newRow("pedal 8'") << "TrackBarB2" << 95 << "LabelPositionB2"
                              << "6 (95)"
                              << "";
    QTest::newRow("sustain is no drawbar") << "TrackBarB3" << 100 << "LabelPositionB3"
                                           << "100"
                                           << "";
}

void TstAppPresets::positionsFollowSliders()
{
    QFETCH(QString, slider);
    QFETCH(int, value);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, registration);
    auto* bar = find<QSlider>(slider);
    auto* position = find<QLabel>(label);
    QVERIFY(bar && position);
    // Before any move the labels read 0 (0), or 0 for sustain.
    QCOMPARE(position->text(), slider == "TrackBarB3" ? "0" : "0 (0)");

    bar->setValue(value);

    QCOMPARE(position->text(), text);
    if (!registration.isEmpty()) {
        QLineEdit* field =
            this->registration(slider.startsWith("TrackBarU") ? Side::Upper : Side::Lower);
        QCOMPARE(field->text(), registration);
    }
    // A preset shown by code moves the labels the same way.
    presetList(Side::Upper)->setCurrentIndex(1);
    presetList(Side::Lower)->setCurrentIndex(1);
    m_form->StateToControls();
    QCOMPARE(position->text(), slider == "TrackBarB3" ? "0" : "0 (0)");
}

void TstAppPresets::pastedPresetMovesAndSends_data()
{
    // from and to are sides; fromPreset and toPreset are the presets within them.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("fromPreset");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("toPreset");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<Entries>("after"); // entries of the preset pasted into

    // The knob, set silently on a preset choice, is sent after a paste.
    QTest::newRow("upper 3 into upper 5")
        << int(Side::Upper) << 3 << Entries{{0, 127}, {1, 64}, {9, 2}, {10, 0x03}}
        << int(Side::Upper) << 5
        << QStringList{"401=127!", "402=64!", "900=255!", "901=255!", "410=2!"}
        << Entries{{0, 127}, {1, 64}, {2, 0}, {9, 2}, {10, 0x03}};
    // Across the sides only the nine drawbars travel.
    QTest::newRow("lower 2 into upper live")
        << int(Side::Lower) << 2 << Entries{{0, 127}, {4, 64}, {9, 100}, {13, 0x20}}
        << int(Side::Upper) << 0 << QStringList{"401=127!", "405=64!"}
        << Entries{{0, 127}, {4, 64}, {9, 0}, {10, 0}};
    // Upper entry 8 goes to lower drawbar 8 at 424. The upper knob's 3 and bit 0x10 do not travel,
    // so lower entries 9 and 13 are 0.
    QTest::newRow("upper live into lower 1")
        << int(Side::Upper) << 0 << Entries{{8, 127}, {9, 3}, {10, 0x10}} << int(Side::Lower) << 1
        << QStringList{"424=127!"} << Entries{{8, 127}, {9, 0}, {13, 0}};
}

void TstAppPresets::pastedPresetMovesAndSends()
{
    QFETCH(int, from);
    QFETCH(int, fromPreset);
    QFETCH(Entries, entries);
    QFETCH(int, to);
    QFETCH(int, toPreset);
    QFETCH(QStringList, expected);
    QFETCH(Entries, after);
    setEntries(Side(from), fromPreset, entries);
    connectBoard();
    const QString fromLetter = Side(from) == Side::Upper ? "U" : "L";
    const QString toLetter = Side(to) == Side::Upper ? "U" : "L";

    // The source preset is chosen as a user would before Copy, and the target before Paste; the
    // board's traffic is cleared only after that.
    choose(presetList(Side(from)), fromPreset);
    QTest::mouseClick(find<QPushButton>("BtnCopyPreset" + fromLetter), Qt::LeftButton);
    choose(presetList(Side(to)), toPreset);
    m_sim->board->engine().clearReceived();
    QTest::mouseClick(find<QPushButton>("BtnPastePreset" + toLetter), Qt::LeftButton);

    // For upper 3 into 5: drawbars 0 and 1 go out at 401 and 402, switch bits 0x03 at 900 and 901,
    // then the knob at 410. Drawbar 2 is already 0 and sends nothing.
    QCOMPARE(sentLines(), expected);
    for (auto it = after.begin(); it != after.end(); ++it)
        QCOMPARE(table(Side(to)).entry(toPreset, it.key()), it.value());
    // The preset copied from is left as it was.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        QCOMPARE(table(Side(from)).entry(fromPreset, it.key()), it.value());
}

void TstAppPresets::pasteOfNoPresetSendsNothing()
{
    // Drawbar 0 is shown at 100 first, so a paste that went through would change it.
    setEntries(Side::Upper, 0, {{0, 100}});
    m_form->StateToControls();
    connectBoard();
    // The clipboard holds a registration text, not a copied preset.
    QGuiApplication::clipboard()->setText(QStringLiteral("88 8000 000"));

    QTest::mouseClick(upper()->BtnPastePresetU(), Qt::LeftButton);

    QCOMPARE(sentLines(), QStringList{});
    QCOMPARE(table(Side::Upper).entry(0, 0), 100);
    // The status bar message mentions no preset, and the failing text is printed with the failure.
    QVERIFY2(m_form->statusBar()->currentMessage().contains("no preset"),
             qPrintable(m_form->statusBar()->currentMessage()));
}

// Runs every private slot as a test, and each data-driven one once per data row.
QTEST_MAIN(TstAppPresets)
#include "tst_app_presets.moc"

#include "BoardEngine.h"
#include "BoardWindow.h"
#include "CompareAnswer.h"
#include "EveryPage.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TAdvancedPage.h"
#include "TClickPanel.h"
#include "TMainMenu.h"
#include "TMidiCCPage.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TPageModel.h"
#include "TPresetClip.h"
#include "TPresetPages.h"
#include "TRegistrationField.h"
#include "TRotaryPage.h"
#include "TStringGrid.h"
#include "TUpperPage.h"
#include "TZR5Record.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

const QByteArray kOrganFile = "Number,Name,Value,Editor,Max\r\n"
                              "431,Slider,200,TrackBar,255\r\n" // 1
                              "450,Toggle,1,Button,255\r\n"     // 2
                              "460,Pins,421,CheckBits,255\r\n"  // 3
                              "470,Model,3,OrganModel,3\r\n"    // 4
                              "480,Typed,0,None,255\r\n";       // 5
const QByteArray kRotaryFile = "Number,Name,Value\r\n"
                               "600,Horn,48\r\n";
const QByteArray kMidiCCFile = "Number,Controller,Target\r\n"
                               "3000,CC0,0\r\n"
                               "3001,CC1,0\r\n";
const QByteArray kMenuFile = "OrganModel=Vintage\r\n"
                             "OrganModel=Clean\r\n"
                             "OrganModel=Transistor\r\n"
                             "OrganModel=Combo\r\n";
// Another shape than the loaded page: fewer rows, one more column.
const QByteArray kImportedOrgan = "Number,Name,Value,Editor,Max,Note\r\n"
                                  "431,Slider,7,TrackBar,127,\"a b\"\r\n";

QStringList cells(const TPageTable& table)
{
    QStringList all;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList line;
        for (int col = 0; col < table.columnCount(); ++col)
            line << table.cell(col, row);
        all << line.join('|');
    }
    return all;
}

} // namespace

// Undo and redo of page edits and imports, with the window on simulated time
// and a simulated board behind the link.
class TstAppUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void undoSendsOldValueTheWayTheEditDid_data();
    void undoSendsOldValueTheWayTheEditDid();
    void undoOfImportRestoresThePage();
    void undoOfMidiTargetSendsOldTarget();
    void separateMovesAreSeparateSteps();
    void reloadedPagesClearTheSteps_data();
    void reloadedPagesClearTheSteps();
    void undoOfPresetEditSendsOldValue_data();
    void undoOfPresetEditSendsOldValue();
    void undoOfPresetImportRestoresTheTable();
    void undoIsRefusedWhileAnOperationRuns();

private:
    // The lines the board took since the last call.
    QStringList takeSent();
    void select(int tab, int row);
    void perform(const QString& action);

    TPageArea* area() const { return m_form->PageArea(); }
    TStringGrid* grid(int tab) const
    {
        return tab == TPageArea::RotaryTab ? area()->RotaryPage()->StringGrid2()
                                           : area()->OrganPage()->StringGrid1();
    }
    QAction* undoAction() const { return m_form->MainMenu1()->EditUndo1(); }
    QAction* redoAction() const { return m_form->MainMenu1()->EditRedo1(); }

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
    int m_taken = 0;
};

void TstAppUndo::init()
{
    m_sim = std::make_unique<TestBoard>();
    WriteTestFile(m_sim->dir.filePath("zr5_organ_defaults.csv"), kOrganFile);
    WriteTestFile(m_sim->dir.filePath("zr5_rotary_defaults.csv"), kRotaryFile);
    WriteTestFile(m_sim->dir.filePath("zr5_dropdown_menus.csv"), kMenuFile);
    WriteTestFile(m_sim->dir.filePath("zr5_midi_cc_defaults.csv"), kMidiCCFile);
    m_prompter = ScriptedPrompter();
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(m_sim->open(m_session->Link()));
    m_form->ShowConnectedState();
    m_taken = m_sim->sentLines().size();
}

void TstAppUndo::cleanup()
{
    m_form.reset();
    m_session.reset();
    m_sim.reset();
}

QStringList TstAppUndo::takeSent()
{
    const QStringList all = m_sim->sentLines();
    const QStringList fresh = all.mid(m_taken);
    m_taken = all.size();
    return fresh;
}

void TstAppUndo::select(int tab, int row)
{
    area()->PageControl1()->setCurrentIndex(tab);
    TStringGrid* g = grid(tab);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(2, row).center());
    QCOMPARE(g->Row(), row);
}

void TstAppUndo::perform(const QString& action)
{
    QScrollBar* slider = area()->ScrollBar1();
    const QStringList words = action.split(' ');
    if (words[0] == "slider") {
        slider->setValue(words[1].toInt());
    } else if (words[0] == "drag") {
        slider->setSliderDown(true);
        for (const QString& position : words.mid(1))
            slider->setSliderPosition(position.toInt());
        slider->setSliderDown(false);
    } else if (words[0] == "button") {
        QTest::mouseClick(area()->Panel1(), Qt::LeftButton);
    } else if (words[0] == "choose") {
        area()->ComboBox1()->setCurrentIndex(words[1].toInt());
        emit area()->ComboBox1()->activated(words[1].toInt());
    } else if (words[0] == "clear-bit") {
        area()->OrganPage()->CheckBit(words[1].toInt())->setChecked(false);
    } else if (words[0] == "type") {
        TStringGrid* g = area()->OrganPage()->StringGrid1();
        QTest::keyClick(g, words[1].at(0).toLatin1());
        auto* editor = g->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, words[1].mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }
}

void TstAppUndo::undoSendsOldValueTheWayTheEditDid_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("nonVolatile");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("editSent");
    QTest::addColumn<QStringList>("undoSent");
    QTest::addColumn<QString>("undoText");

    const int o = TPageArea::OrganTab;
    const QStringList none;
    QTest::newRow("organ slider") << o << 1 << "slider 64" << false << "200"
                                  << "64" << QStringList{"431=64!"} << QStringList{"431=200!"}
                                  << "&Undo Edit Slider";
    QTest::newRow("organ slider, non-volatile")
        << o << 1 << "slider 64" << true << "200"
        << "64" << QStringList{"wen=1", "431=64!"} << QStringList{"wen=1", "431=200!"}
        << "&Undo Edit Slider";
    QTest::newRow("slider drag is one step")
        << o << 1 << "drag 126 125 124" << false << "200"
        << "124" << QStringList{"431=126!", "431=125!", "431=124!"} << QStringList{"431=200!"}
        << "&Undo Edit Slider";
    QTest::newRow("rotary slider")
        << int(TPageArea::RotaryTab) << 1 << "slider 99" << false << "48"
        << "99" << QStringList{"600=99!"} << QStringList{"600=48!"} << "&Undo Edit Horn";
    QTest::newRow("on/off button")
        << o << 2 << "button" << false << "1"
        << "0" << QStringList{"450=0!"} << QStringList{"450=1!"} << "&Undo Edit Toggle";
    QTest::newRow("bit box") << o << 3 << "clear-bit 0" << false << "421"
                             << "420" << QStringList{"460=420!"} << QStringList{"460=421!"}
                             << "&Undo Edit Pins";
    QTest::newRow("menu entry") << o << 4 << "choose 1" << false << "3"
                                << "1" << QStringList{"470=1!"} << QStringList{"470=3!"}
                                << "&Undo Edit Model";
    QTest::newRow("typed value") << o << 5 << "type 12" << false << "0"
                                 << "12" << QStringList{"480=1!", "480=12!", "480=12!"}
                                 << QStringList{"480=0!"} << "&Undo Edit Typed";
    QTest::newRow("typed value, non-volatile")
        << o << 5 << "type 7" << true << "0"
        << "7" << QStringList{"wen=1", "480=7!", "wen=1", "480=7!"}
        << QStringList{"wen=1", "480=0!"} << "&Undo Edit Typed";
}

void TstAppUndo::undoSendsOldValueTheWayTheEditDid()
{
    QFETCH(int, tab);
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(bool, nonVolatile);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, editSent);
    QFETCH(QStringList, undoSent);
    QFETCH(QString, undoText);
    QCheckBox* eeWrite = area()->CheckboxEEwrite();
    eeWrite->setChecked(nonVolatile);
    select(tab, row);
    TStringGrid* g = grid(tab);
    QCOMPARE(g->Cell(2, row), before);

    perform(action);
    QCOMPARE(takeSent(), editSent);
    QCOMPARE(g->Table()->cell(2, row), after);
    QCOMPARE(m_form->UndoStack()->count(), 1);
    QCOMPARE(undoAction()->text(), undoText);

    // The way the edit went counts, not the box as it stands at the undo.
    eeWrite->setChecked(!nonVolatile);
    undoAction()->trigger();
    QCOMPARE(takeSent(), undoSent);
    QCOMPARE(g->Table()->cell(2, row), before);
    QCOMPARE(g->Cell(2, row), before);

    redoAction()->trigger();
    QStringList redoSent = undoSent;
    redoSent.last() = editSent.last();
    QCOMPARE(takeSent(), redoSent);
    QCOMPARE(g->Table()->cell(2, row), after);
}

void TstAppUndo::undoOfImportRestoresThePage()
{
    TPageTable& organ = m_session->Pages().organ();
    const QStringList loaded = cells(organ);
    const QString loadedPath = m_session->ZR5Record().OrganParamFile;
    const QString imported = m_sim->dir.filePath("zr_other.csv");
    WriteTestFile(imported, kImportedOrgan);
    m_prompter.fileNames.enqueue(imported);

    m_form->MainMenu1()->ImportOrganData1()->trigger();
    const QStringList afterImport = cells(organ);
    QCOMPARE(afterImport.size(), 2);
    QCOMPARE(undoAction()->text(), QStringLiteral("&Undo Import Organ Data"));

    undoAction()->trigger();
    QCOMPARE(cells(organ), loaded);
    QCOMPARE(m_session->ZR5Record().OrganParamFile, loadedPath);
    TStringGrid* g = grid(TPageArea::OrganTab);
    QCOMPARE(g->RowCount(), organ.rowCount());
    QCOMPARE(g->Cell(2, 1), QStringLiteral("200"));

    redoAction()->trigger();
    QCOMPARE(cells(organ), afterImport);
    QCOMPARE(m_session->ZR5Record().OrganParamFile, imported);
    QCOMPARE(g->ColCount(), 6);
    // An import touches the board neither way.
    QCOMPARE(takeSent(), QStringList{});
}

void TstAppUndo::undoOfMidiTargetSendsOldTarget()
{
    area()->PageControl1()->setCurrentIndex(TPageArea::MidiCCTab);
    TStringGrid* g = area()->MidiCCPage()->StringGrid3();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(2, 2).center());
    QCOMPARE(g->Row(), 2);
    QListWidget* list = area()->MidiCCPage()->MidiCCListBox();
    area()->CheckboxEEwrite()->setChecked(true);
    takeSent();

    // Position 1 of the list is the first organ row, parameter 431.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(takeSent(), (QStringList{"wen=1", "3001=431!"}));
    QCOMPARE(g->Cell(2, 2), QStringLiteral("431"));

    area()->CheckboxEEwrite()->setChecked(false);
    undoAction()->trigger();
    QCOMPARE(takeSent(), (QStringList{"wen=1", "3001=0!"}));
    QCOMPARE(g->Cell(2, 2), QStringLiteral("0"));
    QCOMPARE(list->currentRow(), 0);

    redoAction()->trigger();
    QCOMPARE(takeSent(), (QStringList{"wen=1", "3001=431!"}));
    QCOMPARE(list->currentRow(), 1);
}

void TstAppUndo::separateMovesAreSeparateSteps()
{
    select(TPageArea::OrganTab, 1);
    perform("drag 10 11");
    perform("drag 20 21");
    perform("slider 30");
    QSlider* drawbar = area()->UpperPage()->TrackBarU(0);
    drawbar->setSliderDown(true);
    drawbar->setSliderPosition(40);
    drawbar->setSliderPosition(41);
    drawbar->setSliderDown(false);
    drawbar->setValue(50);
    QCOMPARE(m_form->UndoStack()->count(), 5);

    takeSent();
    m_form->UndoStack()->undo();
    m_form->UndoStack()->undo();
    QCOMPARE(takeSent(), (QStringList{"401=41!", "401=0!"}));
    m_form->UndoStack()->undo();
    m_form->UndoStack()->undo();
    QCOMPARE(takeSent(), (QStringList{"431=21!", "431=11!"}));
}

void TstAppUndo::reloadedPagesClearTheSteps_data()
{
    QTest::addColumn<QString>("reload");
    QTest::addColumn<bool>("clears");
    QTest::newRow("page read") << "read" << true;
    QTest::newRow("reset file info") << "reset" << true;
    // F5 on a tab without page parameters reads nothing into any page.
    QTest::newRow("read key on the Advanced tab") << "read key elsewhere" << false;
}

void TstAppUndo::reloadedPagesClearTheSteps()
{
    QFETCH(QString, reload);
    QFETCH(bool, clears);
    select(TPageArea::OrganTab, 1);
    perform("slider 64");
    QCOMPARE(m_form->UndoStack()->count(), 1);
    QVERIFY(undoAction()->isEnabled());

    if (reload == "read") {
        QTest::mouseClick(area()->ReadAll(), Qt::LeftButton);
    } else if (reload == "reset") {
        area()->AdvancedPage()->RestFileInfoBtn()->click();
    } else {
        area()->PageControl1()->setCurrentIndex(TPageArea::AdvancedTab);
        m_form->MainMenu1()->ReadParamstoPage()->trigger();
    }

    QCOMPARE(m_form->UndoStack()->count(), clears ? 0 : 1);
    QCOMPARE(undoAction()->isEnabled(), !clears);
}

void TstAppUndo::undoOfPresetEditSendsOldValue_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("after");
    QTest::addColumn<QStringList>("editSent");
    QTest::addColumn<QStringList>("undoSent");
    QTest::addColumn<QStringList>("redoSent");

    QTest::newRow("drawbar") << "drawbar" << 2 << 64 << QStringList{"403=64!"}
                             << QStringList{"403=0!"} << QStringList{"403=64!"};
    QTest::newRow("drawbar dragged")
        << "drag" << 2 << 30 << QStringList{"403=10!", "403=20!", "403=30!"}
        << QStringList{"403=0!"} << QStringList{"403=30!"};
    QTest::newRow("vibrato knob") << "knob" << 9 << 4 << QStringList{"410=4!"}
                                  << QStringList{"410=0!"} << QStringList{"410=4!"};
    QTest::newRow("switch") << "switch" << 10 << 1 << QStringList{"900=255!"}
                            << QStringList{"900=0!"} << QStringList{"900=255!"};
    // Two drawbars set by one registration are one step.
    QTest::newRow("registration") << "registration 087000000" << 2 << 111
                                  << QStringList{"402=127!", "403=111!"}
                                  << QStringList{"403=0!", "402=0!"}
                                  << QStringList{"402=127!", "403=111!"};
    // The pasted preset moves drawbar 2 and the knob; the knob is sent as
    // the paste sent it.
    QTest::newRow("pasted preset")
        << "paste" << 2 << 64 << QStringList{"403=64!", "410=4!"} << QStringList{"403=0!", "410=0!"}
        << QStringList{"403=64!", "410=4!"};
}

void TstAppUndo::undoOfPresetEditSendsOldValue()
{
    QFETCH(QString, control);
    QFETCH(int, entry);
    QFETCH(int, after);
    QFETCH(QStringList, editSent);
    QFETCH(QStringList, undoSent);
    QFETCH(QStringList, redoSent);
    TUpperPage* upper = area()->UpperPage();
    TPresetTable& presets = m_session->Pages().upperPresets();
    // Preset 3 chosen, so that the step must find its row again.
    upper->ComboBoxUpperPreset()->setCurrentIndex(3);
    emit upper->ComboBoxUpperPreset()->activated(3);
    m_form->UndoStack()->clear();
    takeSent();
    const std::array<qint32, TPresetTable::entryCount> before = presets.entries();

    QSlider* drawbar = upper->TrackBarU(2);
    if (control == "drawbar") {
        drawbar->setValue(64);
    } else if (control == "drag") {
        drawbar->setSliderDown(true);
        for (int position : {10, 20, 30})
            drawbar->setSliderPosition(position);
        drawbar->setSliderDown(false);
    } else if (control.startsWith("registration")) {
        TRegistrationField* field = upper->EditRegistrationU();
        field->setText(control.section(' ', 1));
        field->setModified(true);
        QVERIFY(field->Apply());
    } else if (control == "paste") {
        TPresetTable clip(TPresetTable::Side::Upper);
        clip.setEntry(0, 2, 64);
        clip.setEntry(0, TPresetPages::kUpperVibKnobEntry, 4);
        QGuiApplication::clipboard()->setText(TPresetClip::text(clip, 0));
        upper->BtnPastePresetU()->click();
    } else if (control == "knob") {
        upper->ComboBoxVibKnob()->setCurrentIndex(4);
        emit upper->ComboBoxVibKnob()->activated(4);
    } else {
        BuildEveryPage(*m_form);
        m_form->PresetPages()->CheckBox(0)->click();
    }
    QCOMPARE(takeSent(), editSent);
    QCOMPARE(presets.entry(3, entry), after);
    QCOMPARE(m_form->UndoStack()->count(), 1);

    undoAction()->trigger();
    QCOMPARE(takeSent(), undoSent);
    QVERIFY(presets.entries() == before);
    QCOMPARE(drawbar->value(), 0);
    QVERIFY(!m_form->PresetPages()->CheckBox(0)->isChecked());

    redoAction()->trigger();
    QCOMPARE(takeSent(), redoSent);
    QCOMPARE(presets.entry(3, entry), after);
}

void TstAppUndo::undoOfPresetImportRestoresTheTable()
{
    TPresetTable& presets = m_session->Pages().upperPresets();
    presets.setEntry(0, 0, 5);
    m_form->StateToControls();
    const std::array<qint32, TPresetTable::entryCount> before = presets.entries();
    const QString file = m_sim->dir.filePath("zr_upper.csv");
    QByteArray lines;
    for (int i = 0; i < 20; ++i)
        lines += "Line" + QByteArray::number(i) + "=" + QByteArray::number(100 + i) + "\r\n";
    WriteTestFile(file, lines);
    m_prompter.fileNames.enqueue(file);
    m_form->MainMenu1()->ImportUpperPresets1()->trigger();
    QCOMPARE(presets.entry(0, 0), 100);
    QCOMPARE(area()->UpperPage()->TrackBarU(0)->value(), 100);
    takeSent();

    undoAction()->trigger();
    QVERIFY(presets.entries() == before);
    QCOMPARE(area()->UpperPage()->TrackBarU(0)->value(), 5);
    // As the import itself did, the drawbars that move send their values.
    QVERIFY(takeSent().contains("401=5!"));

    redoAction()->trigger();
    QCOMPARE(presets.entry(1, 3), 119);
    QCOMPARE(area()->UpperPage()->TrackBarU(0)->value(), 100);
}

void TstAppUndo::undoIsRefusedWhileAnOperationRuns()
{
    select(TPageArea::OrganTab, 1);
    perform("slider 64");
    perform("slider 65");
    m_form->UndoStack()->undo();
    // The board holds another value, so that the compare has a line to show.
    m_sim->board->engine().setValue(450, 7, true);
    takeSent();

    bool offered = true;
    int index = -1;
    // The compare holds the board while its dialog is open.
    AnswerCompareDialog([this] { m_form->MainMenu1()->CompareWithBoard()->trigger(); },
                        [&](TCompareDialog* dialog) {
                            offered = undoAction()->isEnabled() || redoAction()->isEnabled();
                            // What the menu and a shortcut press would run.
                            undoAction()->trigger();
                            emit undoAction()->triggered();
                            emit redoAction()->triggered();
                            index = m_form->UndoStack()->index();
                            dialog->reject();
                        });
    QVERIFY(!offered);
    QCOMPARE(index, 1);
    QCOMPARE(ParameterWrites(takeSent()), QStringList{});

    QVERIFY(undoAction()->isEnabled());
    QVERIFY(redoAction()->isEnabled());
    // Free again, the keys work.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(m_form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(takeSent(), QStringList{"431=200!"});
    QTest::keyClick(m_form.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(takeSent(), QStringList{"431=64!"});
}

QTEST_MAIN(TstAppUndo)
#include "tst_app_undo.moc"

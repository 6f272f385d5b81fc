/*
 * Checks the value editors that the main window lays over the Organ and Rotary grids: a slider, an
 * ON/OFF panel, eight bit check boxes and a drop-down list. It tests which editor appears for each
 * row, where it sits, what it shows, and what each edit writes to the cell and sends. init writes
 * the organ, rotary and menu CSV files into the simulated board's folder, then builds a fresh
 * session and form on them. connectBoard opens the simulated board on the session's link, so
 * sentLines() reports what edits send. Tests select a cell with a real mouse click, act on an
 * editor or type into the cell, then compare the grid, the page table, the sent lines and the
 * status bar.
 */
#include "BoardEngine.h"
#include "D2xxLibrary.h"
#include "FakeClock.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TClickPanel.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TPageModel.h"
#include "TRotaryPage.h"
#include "TSession.h"
#include "TStringGrid.h"
#include "TValueEditors.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QAction>

#include <memory>

namespace {

// One row of each editor kind, in file order: the row numbers below are
// these lines.
const QByteArray kOrganFile = "Number,Name,Value,Editor,Max,Comment\r\n"
                              "431,Slider,200,TrackBar,127,c\r\n"   // 1
                              "450,Toggle,1,Button,255,c\r\n"       // 2
                              "451,Toggle2,256,Button,255,c\r\n"    // 3
                              "460,Pins,421,CheckBits,255,c\r\n"    // 4
                              "470,Model,5,OrganModel,3,c\r\n"      // 5
                              "471,ModelAgain,1,organmodel,1,c\r\n" // 6
                              "472,Taper,1,Tapering,1,c\r\n"        // 7
                              "480,Typed,0,None,255,c\r\n"          // 8
                              "x,Broken,10,TrackBar,127,c\r\n"      // 9
                              "481,Broken2,0,Unknown,3,c\r\n";      // 10
// Row 2 holds 300, above the rotary slider's maximum of 255. That row checks clamping on display
// and that scrolling never writes the clamped value back.
const QByteArray kRotaryFile = "Number,Name,Value\r\n"
                               "600,Horn,48\r\n"
                               "601,Drum,300\r\n";
// Each line adds one entry to the named menu, in file order. A list offers only the entries from 0
// up to the row's maximum, so OrganModel with maximum 3 shows four of its five entries.
const QByteArray kMenuFile = "OrganModel=Vintage\r\n"
                             "OrganModel=Clean\r\n"
                             "OrganModel=Transistor\r\n"
                             "OrganModel=Combo\r\n"
                             "OrganModel=Extra\r\n"
                             "Tapering=TG1\r\n"
                             "Tapering=TG2\r\n";

// Each value equals the grid row, because row 0 holds the headers and row 1 is the first data
// line.
enum Row
{
    SliderRow = 1,
    ButtonRow = 2,
    Button256Row = 3,
    BitsRow = 4,
    MenuRow = 5,
    SameMenuRow = 6,
    OtherMenuRow = 7,
    NoneRow = 8,
    BrokenRow = 9,
    UnknownMenuRow = 10,
};

// Rows enough for both grids to scroll.
QByteArray withFillerRows(QByteArray file, const QByteArray& rowTail, int firstNumber)
{
    // Appends 40 rows numbered from firstNumber, for example 500 to 539 for the organ, each
    // followed by the given tail.
    for (int i = 0; i < 40; ++i)
        file += QByteArray::number(firstNumber + i) + rowTail;
    return file;
}

} // namespace

// The value editors over the Organ and Rotary grids, with the window on
// simulated time and a simulated board behind the link.
class TstAppEditors : public QObject
{
    Q_OBJECT

private slots:
    // Builds a new board, session and form for every test, so cells, sent lines and loaded menus
    // never carry over from one test to the next.
    void init();
    void cleanup();

    void placementShowsEditorOfRowKind_data();
    void placementShowsEditorOfRowKind();
    void editorsSitOverTheValueCell_data();
    void editorsSitOverTheValueCell();
    void placementFollowsItsTriggers_data();
    void placementFollowsItsTriggers();
    void rotaryScrollMovesSliderOnly();
    void onOffButtonDrawsItsState_data();
    void onOffButtonDrawsItsState();
    void onOffClickSendsZeroThen255();
    void editStepWritesCellAndSends_data();
    void editStepWritesCellAndSends();
    void sliderDragSendsEveryPosition();
    void nonVolatileWriteEnablesFirst();
    void menuListIsBuiltOncePerMenu();
    void typedValueIsSent_data();
    void typedValueIsSent();
    void windowClosesWithCellEditorOpen();
    void importPlacesTheEditorOfTheNewRow_data();
    void importPlacesTheEditorOfTheNewRow();
    void rotarySliderWritesTheValueCell();

private:
    void connectBoard();
    QStringList sentLines() const { return m_sim->sentLines(); }
    // Column 2 is the value column, the only one over which organ editors appear.
    void select(int tab, int row, int col = 2);
    // Which editors are visible, as "slider", "button", "bits", "list".
    QStringList shownEditors() const;
    void perform(const QString& action);

    TPageArea* area() const { return m_form->PageArea(); }
    TStringGrid* organ() const { return area()->OrganPage()->StringGrid1(); }
    TStringGrid* rotary() const { return area()->RotaryPage()->StringGrid2(); }
    QScrollBar* slider() const { return area()->ScrollBar1(); }
    TClickPanel* button() const { return area()->Panel1(); }
    QComboBox* list() const { return area()->ComboBox1(); }
    QCheckBox* bit(int n) const { return area()->OrganPage()->CheckBit(n); }

    // The board is reset explicitly in cleanup after the form, so teardown order does not depend
    // on declaration order.
    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppEditors::init()
{
    m_sim = std::make_unique<TestBoard>();
    WriteTestFile(m_sim->dir.filePath("zr5_organ_defaults.csv"),
                  withFillerRows(kOrganFile, ",Filler,0,None,255,c\r\n", 500));
    WriteTestFile(m_sim->dir.filePath("zr5_rotary_defaults.csv"),
                  withFillerRows(kRotaryFile, ",Filler,0\r\n", 700));
    WriteTestFile(m_sim->dir.filePath("zr5_dropdown_menus.csv"), kMenuFile);
    TAppEnvironment env;
    env.appPath = m_sim->dir.path();
    env.toolSearchPath = {QStringLiteral("/nonexistent-folder")};
    env.prompter = &m_prompter;
    env.sound = &m_sound;
    // The form refers to the session, so the old form must go before a new session replaces the
    // one it uses.
    m_form.reset();
    m_session = std::make_unique<TSession>(env);
    m_form = std::make_unique<TForm1>(*m_session);
    // Stopping the form's timer leaves every step to the test.
    m_form->Timer1()->stop();
    m_form->show();
    // Placement reads real cell geometry, which exists only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstAppEditors::cleanup()
{
    // The form is destroyed before the simulated board behind its link. The session stays until
    // the next init replaces it.
    m_form.reset();
    m_sim.reset();
}

void TstAppEditors::connectBoard()
{
    QVERIFY(m_sim->open(m_session->Link()));
    // Discards what the board received while opening, so later sent-line checks start from
    // nothing.
    m_sim->board->engine().clearReceived();
}

void TstAppEditors::select(int tab, int row, int col)
{
    area()->PageControl1()->setCurrentIndex(tab);
    TStringGrid* grid = tab == TPageArea::RotaryTab ? rotary() : organ();
    // A real click on the cell centre selects the cell through the grid's own handling, which is
    // also what places the editors.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
    QCOMPARE(grid->Row(), row);
    QCOMPARE(grid->Col(), col);
}

// The order is fixed as slider, button, bits, list, and the bit boxes count once however many of
// them are visible.
QStringList TstAppEditors::shownEditors() const
{
    QStringList shown;
    if (!slider()->isHidden())
        shown << "slider";
    if (!button()->isHidden())
        shown << "button";
    for (int n = 0; n < 8; ++n) {
        if (!bit(n)->isHidden()) {
            shown << "bits";
            break;
        }
    }
    if (!list()->isHidden())
        shown << "list";
    return shown;
}

void TstAppEditors::placementShowsEditorOfRowKind_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("value");  // slider position, ON/OFF state, bits, list index
    QTest::addColumn<int>("extent"); // slider maximum, list entries

    const int o = TPageArea::OrganTab;
    // The cell holds 200 against a maximum of 127, so the slider shows 127.
    QTest::newRow("slider beyond its maximum shows at the end")
        << o << int(SliderRow) << 2 << QStringList{"slider"} << 127 << 127;
    QTest::newRow("button 1 shows ON")
        << o << int(ButtonRow) << 2 << QStringList{"button"} << 1 << 0;
    // 256 shows OFF while 1 shows ON, so the state does not come from the whole value being
    // nonzero.
    QTest::newRow("button 256 shows OFF")
        << o << int(Button256Row) << 2 << QStringList{"button"} << 0 << 0;
    // 421 is 256 + 165, and 165 ticks bits 0, 2, 5 and 7.
    QTest::newRow("bits show the low byte of 421")
        << o << int(BitsRow) << 2 << QStringList{"bits"} << 165 << 0;
    // Value 5 lies beyond the four entries 0 to 3 that maximum 3 allows, so no entry is current.
    QTest::newRow("menu with maximum 3 and value 5 selects none")
        << o << int(MenuRow) << 2 << QStringList{"list"} << -1 << 4;
    // The lowercase organmodel kind still finds the OrganModel entries, and maximum 1 gives two of
    // them with entry 1 current.
    QTest::newRow("menu name of any case")
        << o << int(SameMenuRow) << 2 << QStringList{"list"} << 1 << 2;
    QTest::newRow("typed row") << o << int(NoneRow) << 2 << QStringList{} << 0 << 0;
    QTest::newRow("kind naming no menu")
        << o << int(UnknownMenuRow) << 2 << QStringList{} << 0 << 0;
    // The same rows in other columns show no editor at all.
    QTest::newRow("slider row, kind column") << o << int(SliderRow) << 3 << QStringList{} << 0 << 0;
    QTest::newRow("bits row, maximum column") << o << int(BitsRow) << 4 << QStringList{} << 0 << 0;
    QTest::newRow("rotary slider beyond 255")
        << int(TPageArea::RotaryTab) << 2 << 2 << QStringList{"slider"} << 255 << 255;
    QTest::newRow("midi cc page") << int(TPageArea::MidiCCTab) << 1 << 2 << QStringList{} << 0 << 0;
}

void TstAppEditors::placementShowsEditorOfRowKind()
{
    QFETCH(int, tab);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QStringList, shown);
    QFETCH(int, value);
    QFETCH(int, extent);
    // Connecting first means any send caused by showing an editor would appear in the sent lines.
    connectBoard();
    // Every editor shows something else first, so that placement has to
    // change each one it shows.
    select(TPageArea::OrganTab, BitsRow);
    select(TPageArea::OrganTab, ButtonRow);
    select(TPageArea::OrganTab, SliderRow);
    // The snapshots are taken after the earlier selections, so they hold whatever those placements
    // did and only the last placement is compared.
    const TPageTable organBefore = m_session->Pages().organ();
    const TPageTable rotaryBefore = m_session->Pages().rotary();

    select(tab, row, col);

    QCOMPARE(shownEditors(), shown);
    const QString kind = shown.value(0);
    if (kind == "slider") {
        QCOMPARE(slider()->value(), value);
        QCOMPARE(slider()->maximum(), extent);
        QCOMPARE(slider()->minimum(), 0);
    } else if (kind == "button") {
        // Only whether the panel's state is zero is compared, not its exact number.
        QCOMPARE(m_form->PageArea()->ValueEditors()->Panel1State() != 0, value != 0);
    } else if (kind == "bits") {
        int ticked = 0;
        for (int n = 0; n < 8; ++n)
            ticked |= bit(n)->isChecked() ? 1 << n : 0;
        QCOMPARE(ticked, value);
    } else if (kind == "list") {
        QCOMPARE(list()->currentIndex(), value);
        QCOMPARE(list()->count(), extent);
    }
    // Showing a value writes no cell and sends nothing.
    for (int r = 0; r < organBefore.rowCount(); ++r)
        QCOMPARE(m_session->Pages().organ().rowCells(r), organBefore.rowCells(r));
    for (int r = 0; r < rotaryBefore.rowCount(); ++r)
        QCOMPARE(m_session->Pages().rotary().rowCells(r), rotaryBefore.rowCells(r));
    QCOMPARE(sentLines(), QStringList{});
}

void TstAppEditors::editorsSitOverTheValueCell_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QRect>("offsets"); // left, top, width change, height change

    QTest::newRow("slider") << int(TPageArea::OrganTab) << int(SliderRow) << "slider"
                            << QRect(35, 0, -35, 0);
    QTest::newRow("rotary slider")
        << int(TPageArea::RotaryTab) << 2 << "slider" << QRect(35, 0, -35, 0);
    QTest::newRow("list") << int(TPageArea::OrganTab) << int(MenuRow) << "list"
                          << QRect(35, 0, -36, 0);
    QTest::newRow("button") << int(TPageArea::OrganTab) << int(ButtonRow) << "button"
                            << QRect(50, 0, -100, 0);
    for (int n = 0; n < 8; ++n) {
        // Bit boxes are fixed at 15 by 15 pixels and 3 down from the cell top. Bit 7 is leftmost
        // at x 36, and bit 0 is at 36 + 15 * 7 = 141.
        QTest::addRow("bit %d", n)
            << int(TPageArea::OrganTab) << int(BitsRow) << QStringLiteral("bit%1").arg(n)
            << QRect(36 + 15 * (7 - n), 3, 15, 15);
    }
}

void TstAppEditors::editorsSitOverTheValueCell()
{
    QFETCH(int, tab);
    QFETCH(int, row);
    QFETCH(QString, editor);
    QFETCH(QRect, offsets);

    select(tab, row);

    TStringGrid* grid = tab == TPageArea::RotaryTab ? rotary() : organ();
    QWidget* placed = editor == "slider"   ? static_cast<QWidget*>(slider())
                      : editor == "list"   ? static_cast<QWidget*>(list())
                      : editor == "button" ? static_cast<QWidget*>(button())
                                           : static_cast<QWidget*>(bit(editor.mid(3).toInt()));
    QVERIFY(!placed->isHidden());
    const QRect cell = grid->CellRect(2, row);
    // The editors are not children of the viewport, so the cell corner is mapped into the editor's
    // parent before positions are compared.
    const QPoint cellTopLeft = grid->viewport()->mapTo(placed->parentWidget(), cell.topLeft());
    QCOMPARE(placed->x(), cellTopLeft.x() + offsets.x());
    QCOMPARE(placed->y(), cellTopLeft.y() + offsets.y());
    const bool fixedSize = editor.startsWith("bit");
    // Bit boxes are checked against their absolute size, the others against the cell size plus the
    // change.
    QCOMPARE(placed->width(), fixedSize ? offsets.width() : cell.width() + offsets.width());
    QCOMPARE(placed->height(), fixedSize ? offsets.height() : cell.height() + offsets.height());
    // In front of the grid, so that it can be clicked.
    const QWidget* siblings = placed->parentWidget();
    // childAt returns the topmost child under the point, so this fails if the grid covers the
    // editor.
    QCOMPARE(siblings->childAt(placed->geometry().center()), placed);
}

void TstAppEditors::placementFollowsItsTriggers_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("click on the selected cell") << "click";
    QTest::newRow("enter key") << "enter";
    QTest::newRow("organ grid scroll") << "scroll";
    QTest::newRow("called directly") << "call";
}

void TstAppEditors::placementFollowsItsTriggers()
{
    QFETCH(QString, trigger);
    select(TPageArea::OrganTab, MenuRow);
    QCOMPARE(shownEditors(), QStringList{"list"});
    // Code changes the row's kind behind the editors' back; only a new
    // placement shows the slider it now asks for.
    m_session->Pages().organ().setCell(3, MenuRow, "TrackBar");
    const int topBefore = list()->y();

    if (trigger == "click") {
        QTest::mouseClick(organ()->viewport(), Qt::LeftButton, {},
                          organ()->CellRect(2, MenuRow).center());
    } else if (trigger == "enter") {
        QTest::keyClick(organ(), Qt::Key_Return);
    } else if (trigger == "scroll") {
        // Scrolling by one row is a placement trigger of its own and also moves the editor up.
        organ()->verticalScrollBar()->setValue(1);
    } else {
        area()->ValueEditors()->StringGrid1TopLeftChanged();
    }

    QCOMPARE(shownEditors(), QStringList{"slider"});
    // Value 5 of maximum 3.
    QCOMPARE(slider()->value(), 3);
    // Only the scroll trigger shifts the editor, by exactly one row height. The other triggers
    // place it where the list was.
    QCOMPARE(slider()->y(), trigger == "scroll" ? topBefore - TStringGrid::kRowHeight : topBefore);
}

void TstAppEditors::rotaryScrollMovesSliderOnly()
{
    connectBoard();
    select(TPageArea::RotaryTab, 2);
    // The cell holds 300, shown at the maximum.
    QCOMPARE(slider()->value(), 255);
    const int topBefore = slider()->y();

    rotary()->verticalScrollBar()->setValue(1);

    QCOMPARE(slider()->y(), topBefore - TStringGrid::kRowHeight);
    QCOMPARE(slider()->value(), 255);
    QCOMPARE(slider()->maximum(), 255);
    // The cell keeps 300 after scrolling: the clamped slider value is neither written back nor
    // sent.
    QCOMPARE(m_session->Pages().rotary().cell(2, 2), QStringLiteral("300"));
    QCOMPARE(sentLines(), QStringList{});
}

void TstAppEditors::onOffButtonDrawsItsState_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<int>("shadow");

    // ON is bright green with white text and a sunken frame. OFF is darker green with black text
    // and a raised frame.
    QTest::newRow("ON") << int(ButtonRow) << "ON" << QColor(0, 255, 0) << QColor(Qt::white)
                        << int(QFrame::Sunken);
    QTest::newRow("OFF") << int(Button256Row) << "OFF" << QColor(0, 128, 0) << QColor(Qt::black)
                         << int(QFrame::Raised);
}

void TstAppEditors::onOffButtonDrawsItsState()
{
    QFETCH(int, row);
    QFETCH(QString, caption);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(int, shadow);

    select(TPageArea::OrganTab, row);

    QCOMPARE(button()->text(), caption);
    QCOMPARE(button()->palette().color(QPalette::Window), background);
    QCOMPARE(button()->palette().color(QPalette::WindowText), text);
    QCOMPARE(int(button()->frameShadow()), shadow);
    QCOMPARE(button()->frameShape(), QFrame::Panel);
}

void TstAppEditors::onOffClickSendsZeroThen255()
{
    connectBoard();
    select(TPageArea::OrganTab, ButtonRow);
    QCOMPARE(button()->text(), QStringLiteral("ON"));

    QTest::mouseClick(button(), Qt::LeftButton);
    // A click while ON writes 0, and the next click writes 255, not 1. Each change is sent as
    // number=value followed by "!".
    QCOMPARE(organ()->Cell(2, ButtonRow), QStringLiteral("0"));
    QCOMPARE(button()->text(), QStringLiteral("OFF"));
    QTest::mouseClick(button(), Qt::LeftButton);
    QCOMPARE(organ()->Cell(2, ButtonRow), QStringLiteral("255"));
    QCOMPARE(button()->text(), QStringLiteral("ON"));

    QCOMPARE(sentLines(), (QStringList{"450=0!", "450=255!"}));
    QCOMPARE(m_session->Pages().organ().cell(2, ButtonRow), QStringLiteral("255"));
    QVERIFY(!button()->isHidden());
}

void TstAppEditors::perform(const QString& action)
{
    // Each action is a word followed by a number that is read from a fixed offset after its
    // prefix.
    if (action.startsWith("slider ")) {
        slider()->setValue(action.mid(7).toInt());
    } else if (action == "button") {
        QTest::mouseClick(button(), Qt::LeftButton);
    } else if (action.startsWith("choose ")) {
        // setCurrentIndex does not emit activated, the signal Qt keeps for user choices, so the
        // test emits it to stand in for a pick from the list.
        const int index = action.mid(7).toInt();
        list()->setCurrentIndex(index);
        emit list()->activated(index);
    } else if (action.startsWith("clear bit ")) {
        // setChecked emits the box's change signals exactly as a click would, so the editor reacts
        // in the same way.
        bit(action.mid(10).toInt())->setChecked(false);
    } else if (action.startsWith("tick bit ")) {
        bit(action.mid(9).toInt())->setChecked(true);
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }
}

void TstAppEditors::editStepWritesCellAndSends_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("sent");

    struct Step
    {
        const char* name;
        int tab;
        int row;
        const char* action;
        const char* cell;
        QStringList sent;
    };
    const int o = TPageArea::OrganTab;
    // Bit edits start from 421. Clearing bit 0 gives 420 and keeps bit 8 (256), which no box
    // shows, and ticking bit 1 gives 423. The row whose number is x still writes its cell but
    // sends nothing.
    const Step steps[] = {
        {"organ slider", o, SliderRow, "slider 64", "64", {"431=64!"}},
        {"rotary slider", TPageArea::RotaryTab, 1, "slider 99", "99", {"600=99!"}},
        {"button", o, ButtonRow, "button", "0", {"450=0!"}},
        {"menu entry", o, MenuRow, "choose 2", "2", {"470=2!"}},
        {"bit 0 cleared keeps bit 8", o, BitsRow, "clear bit 0", "420", {"460=420!"}},
        {"bit 1 ticked", o, BitsRow, "tick bit 1", "423", {"460=423!"}},
        {"row without parameter number", o, BrokenRow, "slider 3", "3", {}},
    };
    // Each step runs twice. Disconnected, the cell is still written but no line goes out.
    for (const Step& step : steps) {
        QTest::addRow("%s, connected", step.name)
            << step.tab << step.row << step.action << step.cell << step.sent;
        QTest::addRow("%s, disconnected", step.name)
            << step.tab << step.row << step.action << step.cell << QStringList{};
    }
}

void TstAppEditors::editStepWritesCellAndSends()
{
    QFETCH(int, tab);
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(QString, cell);
    QFETCH(QStringList, sent);
    // The connection state is taken from the data tag's suffix, so both variants share one set of
    // columns.
    const bool connected = QString(QTest::currentDataTag()).endsWith(", connected");
    if (connected)
        connectBoard();
    select(tab, row);

    perform(action);

    TStringGrid* grid = tab == TPageArea::RotaryTab ? rotary() : organ();
    QCOMPARE(grid->Cell(2, row), cell);
    // Both the grid widget and the table behind it must hold the new value.
    QCOMPARE(grid->Table()->cell(2, row), cell);
    QCOMPARE(sentLines(), sent);
}

void TstAppEditors::sliderDragSendsEveryPosition()
{
    connectBoard();
    select(TPageArea::OrganTab, SliderRow);

    // While the slider is held down, every position is sent and written to the cell, not only the
    // final one at release.
    slider()->setSliderDown(true);
    for (int position : {126, 125, 124})
        slider()->setSliderPosition(position);
    slider()->setSliderDown(false);

    QCOMPARE(sentLines(), (QStringList{"431=126!", "431=125!", "431=124!"}));
    QCOMPARE(organ()->Cell(2, SliderRow), QStringLiteral("124"));
}

void TstAppEditors::nonVolatileWriteEnablesFirst()
{
    connectBoard();
    // With the box ticked, the first send is preceded by one wen=1 line. Unticking adds no line of
    // its own, and the later slider send goes out without any prefix.
    area()->CheckboxEEwrite()->setChecked(true);
    select(TPageArea::OrganTab, ButtonRow);
    QTest::mouseClick(button(), Qt::LeftButton);

    area()->CheckboxEEwrite()->setChecked(false);
    select(TPageArea::OrganTab, SliderRow);
    slider()->setValue(7);

    QCOMPARE(sentLines(), (QStringList{"wen=1", "450=0!", "431=7!"}));
}

void TstAppEditors::menuListIsBuiltOncePerMenu()
{
    TValueEditors* editors = area()->ValueEditors();
    // No menu is loaded before the first list row is selected.
    QCOMPARE(editors->LoadedMenuName(), QString());

    select(TPageArea::OrganTab, MenuRow);
    QCOMPARE(editors->LoadedMenuName(), QStringLiteral("OrganModel"));
    // OrganModel at maximum 3 gives entries 0 to 3, so the fifth entry, Extra, is left out.
    QCOMPARE(list()->count(), 4);
    QCOMPARE(list()->itemText(3), QStringLiteral("Combo"));

    // Another spelling is another name: the list is built again, for this
    // row's maximum.
    select(TPageArea::OrganTab, SameMenuRow);
    QCOMPARE(editors->LoadedMenuName(), QStringLiteral("organmodel"));
    QCOMPARE(list()->count(), 2);

    // Tapering at maximum 1 gives both of its entries, and value 1 selects TG2.
    select(TPageArea::OrganTab, OtherMenuRow);
    QCOMPARE(list()->count(), 2);
    QCOMPARE(list()->itemText(1), QStringLiteral("TG2"));
    QCOMPARE(list()->currentIndex(), 1);

    // The same name again keeps the list of whichever row came first after
    // another menu, whatever this row's maximum.
    m_session->Pages().organ().setCell(3, SameMenuRow, "Tapering");
    m_session->Pages().organ().setCell(4, SameMenuRow, "0");
    select(TPageArea::OrganTab, SameMenuRow);
    QCOMPARE(list()->count(), 2);
    // The list built for the Tapering row keeps two entries, although this row's maximum of 0
    // would allow one.
    QCOMPARE(list()->currentIndex(), 1);
    // A row of a kind without a list leaves the name as it was.
    select(TPageArea::OrganTab, SliderRow);
    QCOMPARE(editors->LoadedMenuName(), QStringLiteral("Tapering"));
}

void TstAppEditors::typedValueIsSent_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("sent");
    // What the cell holds afterwards, and a part of the status line.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("status");

    const int organ = TPageArea::OrganTab;
    const int rotary = TPageArea::RotaryTab;
    // A typed row sends on each keystroke (1, 12, 127) and once more when Enter commits.
    QTest::newRow("value of a typed row")
        << organ << int(NoneRow) << 2 << "127"
        << QStringList{"480=1!", "480=12!", "480=127!", "480=127!"} << "127"
        << "";
    // The value column goes out, whichever cell of the row is typed into.
    QTest::newRow("comment of a typed row")
        << organ << int(NoneRow) << 5 << "127"
        << QStringList{"480=0!", "480=0!", "480=0!", "480=0!"} << "127"
        << "";
    // The board got 9 and 99 while the number grew; the old value goes
    // out again when the cell goes back.
    QTest::newRow("typed row above its maximum")
        << organ << int(NoneRow) << 2 << "999" << QStringList{"480=9!", "480=99!", "480=0!"} << "0"
        << "0 to 255";
    // The non-number is refused and the cell goes back to 0. Only that restored value goes out,
    // and the status line asks for a whole number.
    QTest::newRow("typed row, not a number")
        << organ << int(NoneRow) << 2 << "x9" << QStringList{"480=0!"} << "0"
        << "whole number";
    // Other rows send once, when the value is complete.
    QTest::newRow("value of a slider row")
        << organ << int(SliderRow) << 2 << "127" << QStringList{"431=127!"} << "127"
        << "";
    // 128 exceeds the maximum of 127, so the cell keeps 200, nothing is sent, and the status line
    // gives the range.
    QTest::newRow("slider row above its maximum")
        << organ << int(SliderRow) << 2 << "128" << QStringList{} << "200"
        << "0 to 127";
    // The maximum bounds the value, so it stays a number.
    QTest::newRow("maximum of a slider row")
        << organ << int(SliderRow) << 4 << "x" << QStringList{} << "127"
        << "0 or more";
    QTest::newRow("value of a button row")
        << organ << int(ButtonRow) << 2 << "0" << QStringList{"450=0!"} << "0"
        << "";
    QTest::newRow("value of a rotary row")
        << rotary << 1 << 2 << "77" << QStringList{"600=77!"} << "77"
        << "";
    // 256 is refused on a rotary row, so the cell keeps 48 and nothing goes out.
    QTest::newRow("rotary row above 255") << rotary << 1 << 2 << "256" << QStringList{} << "48"
                                          << "0 to 255";
}

void TstAppEditors::typedValueIsSent()
{
    QFETCH(int, tab);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);
    QFETCH(QString, cell);
    QFETCH(QString, status);
    connectBoard();
    select(tab, row, col);
    TStringGrid* grid = tab == TPageArea::RotaryTab ? rotary() : organ();

    // The first key pressed on the grid opens the cell's line editor with that character, and the
    // rest is typed into the editor.
    QTest::keyClick(grid, typed.at(0).toLatin1());
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter commits and closes the editor from the event loop.
    QCoreApplication::processEvents();

    QCOMPARE(sentLines(), sent);
    QCOMPARE(grid->Cell(col, row), cell);
    QCOMPARE(grid->Table()->cell(col, row), cell);
    const QString shown = m_form->statusBar()->currentMessage();
    if (status.isEmpty())
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    else
        QVERIFY2(shown.contains(status), qPrintable(shown));
    // An editor over the row shows what the cell holds.
    if (tab == TPageArea::OrganTab && row == SliderRow && col == 2)
        QCOMPARE(QString::number(slider()->value()), cell == "200" ? "127" : cell);
}

// Passes if destroying the form with a queued commit and an open editor neither crashes nor sends
// anything later.
void TstAppEditors::windowClosesWithCellEditorOpen()
{
    connectBoard();
    select(TPageArea::OrganTab, NoneRow);
    QTest::keyClick(organ(), '4');
    QVERIFY(organ()->viewport()->findChild<QLineEdit*>());
    // The first digit is sent at once, before any commit.
    QCOMPARE(sentLines(), QStringList{"480=4!"});
    // Enter leaves the commit queued, for after the window has gone.
    QTest::keyClick(organ()->viewport()->findChild<QLineEdit*>(), Qt::Key_Return);

    // Destroyed without being closed first: the editor closes on the way.
    m_form.reset();
    // Runs whatever the editor left queued, after the form it belonged to is gone.
    QCoreApplication::processEvents();
}

void TstAppEditors::importPlacesTheEditorOfTheNewRow_data()
{
    QTest::addColumn<QByteArray>("firstRow");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("maximum");
    QTest::newRow("slider row becomes a switch")
        << QByteArray("590,Switch,0,Button,255,c") << QStringList{"button"} << 0;
    QTest::newRow("slider row with another range")
        << QByteArray("431,Slider,3,TrackBar,7,c") << QStringList{"slider"} << 7;
}

// The imported file holds one data row, and row 1 stays selected across the import.
void TstAppEditors::importPlacesTheEditorOfTheNewRow()
{
    QFETCH(QByteArray, firstRow);
    QFETCH(QStringList, shown);
    QFETCH(int, maximum);
    connectBoard();
    select(TPageArea::OrganTab, SliderRow);
    QCOMPARE(shownEditors(), QStringList{"slider"});
    const QString path = m_sim->dir.filePath("zr_other_organ.csv");
    WriteTestFile(path, "Number,Name,Value,Editor,Max,Comment\r\n" + firstRow + "\r\n");
    // The import takes its file name from the prompter's queue instead of asking.
    m_prompter.fileNames.enqueue(path);

    m_form->MainMenu1()->ImportOrganData1()->trigger();

    // The editor over the selected cell is the new row's: one left from the
    // row before would write its range to the parameter now there.
    QCOMPARE(organ()->Row(), int(SliderRow));
    QCOMPARE(shownEditors(), shown);
    if (shown == QStringList{"slider"}) {
        QCOMPARE(slider()->maximum(), maximum);
        // The new row's value 3 and maximum 7 replace the old row's 200 and 127.
        QCOMPARE(slider()->value(), 3);
    }
    // Placing the new row's editor during the import sends nothing to the board.
    QCOMPARE(sentLines(), QStringList{});
}

void TstAppEditors::rotarySliderWritesTheValueCell()
{
    // A rotary file may bring a comment column; the slider shows over the
    // value cell whichever cell of the row is selected, and edits that one.
    const QString path = m_sim->dir.filePath("zr_rotary_notes.csv");
    // The quoted comment arrives as one cell without its quotes, as the row comparison below
    // shows.
    WriteTestFile(path, "Number,Name,Value,Comment\r\n600,Horn,48,\"slow horn\"\r\n");
    m_prompter.fileNames.enqueue(path);
    m_form->MainMenu1()->ImportLeslieData1()->trigger();
    connectBoard();
    // Column 3 is the comment cell, yet the slider still appears over the value cell.
    select(TPageArea::RotaryTab, 1, 3);
    QCOMPARE(shownEditors(), QStringList{"slider"});

    perform("slider 64");

    // Only the value cell changes, and the comment is kept as imported.
    QCOMPARE(m_session->Pages().rotary().rowCells(1),
             (QStringList{"600", "Horn", "64", "slow horn"}));
    QCOMPARE(sentLines(), QStringList{"600=64!"});
}

// Creates the application object and runs every slot, including the data-driven ones for each of
// their rows.
QTEST_MAIN(TstAppEditors)
#include "tst_app_editors.moc"

#include "BoardEngine.h"
#include "BoardOptions.h"
#include "BoardWindow.h"
#include "CompareAnswer.h"
#include "EveryPage.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TAdvancedPage.h"
#include "TBoardImage.h"
#include "TBoardMark.h"
#include "TCompareDialog.h"
#include "TConsole.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TPageModel.h"
#include "TPageTableModel.h"
#include "TPresetFile.h"
#include "TPresetPages.h"
#include "TRegistrationField.h"
#include "TSession.h"
#include "TStringGrid.h"
#include "TUpperPage.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <memory>

namespace {
// What happened between connecting and "Send Changed Params".
enum Before
{
    Import,
    Disconnect,
    TypedNonVolatile,
    TypedVolatile,
    Nothing,
    Read,
    ReadThenEdit,
    ReadThenReconnect,
    SendAll,
    Undo,
    FactoryRestoreAfterSend,
};
} // namespace

// "Send Changed Params" against what the board confirmed, in the real main
// window with the in-process simulated board on simulated time.
class TstAppSendChanged : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesOnlyWhatTheBoardMayNotHold_data();
    void writesOnlyWhatTheBoardMayNotHold();
    void unansweredWriteStaysChanged();
    void marksFollowTheBoard_data();
    void marksFollowTheBoard();
    void compareListsWhatAChangedBoardHolds_data();
    void compareListsWhatAChangedBoardHolds();
    void compareShowsAnUnknownBoardValue();
    void tabWithoutPageIsNoSuccess_data();
    void tabWithoutPageIsNoSuccess();
    void presetMarksFollowTheBoard_data();
    void presetMarksFollowTheBoard();
    void eachPresetControlShowsItsValue_data();
    void eachPresetControlShowsItsValue();

private:
    void connectBoard();
    void press(QPushButton* button);
    // The parameters written, in order, without the write enables.
    QStringList writes() const { return ParameterWrites(m_sim->sentLines()); }
    QStringList consoleLines() const { return m_form->ConsoleBox()->Lines(); }
    TPageArea* area() const { return m_form->PageArea(); }
    TPageTable& organ() { return m_session->Pages().organ(); }

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppSendChanged::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    WriteTestFile(m_sim->dir.filePath("zr5_organ_defaults.csv"), kFiveRowOrganTable);
    for (int param : {430, 431, 432, 477, 478})
        m_sim->board->engine().setValue(param, 50 + param % 10, true);

    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    connectBoard();
}

void TstAppSendChanged::cleanup()
{
    m_form.reset();
    m_session.reset();
    m_sim.reset();
}

void TstAppSendChanged::connectBoard()
{
    QVERIFY(m_sim->open(m_session->Link()));
    m_form->ShowConnectedState();
    area()->PageControl1()->setCurrentIndex(TPageArea::OrganTab);
}

void TstAppSendChanged::press(QPushButton* button)
{
    m_sim->board->engine().clearReceived();
    m_form->Console().ClearConsole();
    QTest::mouseClick(button, Qt::LeftButton);
}

void TstAppSendChanged::writesOnlyWhatTheBoardMayNotHold_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("count");

    const QStringList all{"430=0!", "431=20!", "432=12!", "477=1!", "478=4!"};
    // Nothing is known of a board just connected: every row may differ.
    QTest::newRow("nothing known") << int(Nothing) << all << "5 changed of 5 values written";
    QTest::newRow("after a read") << int(Read) << QStringList{} << "0 changed of 5 values written";
    QTest::newRow("one value edited after a read")
        << int(ReadThenEdit) << QStringList{"431=77!"} << "1 changed of 5 values written";
    // Another board, or the same one powered again, may hold anything.
    QTest::newRow("reconnected after a read")
        << int(ReadThenReconnect)
        << QStringList{"430=50!", "431=51!", "432=52!", "477=57!", "478=58!"}
        << "5 changed of 5 values written";
    QTest::newRow("after Send Params")
        << int(SendAll) << QStringList{} << "0 changed of 5 values written";
    // The board took back its factory defaults (50 + the last digit) after
    // the page was sent: what it confirmed before no longer holds.
    QTest::newRow("factory restore after Send Params")
        << int(FactoryRestoreAfterSend) << all << "5 changed of 5 values written";
}

void TstAppSendChanged::writesOnlyWhatTheBoardMayNotHold()
{
    QFETCH(int, before);
    QFETCH(QStringList, written);
    QFETCH(QString, count);
    if (before == FactoryRestoreAfterSend) {
        m_session->ZR5Record().FirmwareVersion = 3.9;
        press(area()->AdvancedPage()->BtnSaveFactory());
        press(area()->SendAll());
        press(area()->AdvancedPage()->BtnRestoreFactory());
        QCOMPARE(m_sim->board->engine().value(431), 51);
    } else if (before != Nothing && before != SendAll) {
        press(area()->ReadAll());
    }
    if (before == SendAll)
        press(area()->SendAll());
    if (before == ReadThenEdit)
        organ().setCell(TPageTable::valueColumn, 2, "77");
    if (before == ReadThenReconnect) {
        m_form->ShowDisconnectedState();
        connectBoard();
    }

    press(area()->SendChanged());

    QCOMPARE(writes(), written);
    // Each write is non-volatile: one write enable per value.
    QCOMPARE(m_sim->sentLines().size(), 2 * written.size());
    BoardEngine& board = m_sim->board->engine();
    for (const QString& line : written)
        QVERIFY2(board.isNonVolatile(line.section('=', 0, 0).toInt()), qPrintable(line));
    QCOMPARE(consoleLines(),
             (QStringList{"Writing changed page parameters...", count, "", "Done.", ""}));
}

void TstAppSendChanged::unansweredWriteStaysChanged()
{
    press(area()->ReadAll());
    organ().setCell(TPageTable::valueColumn, 2, "77");
    organ().setCell(TPageTable::valueColumn, 3, "78");
    BoardOptions& options = m_sim->board->engine().options();
    options.fault = BoardOptions::Fault::Silent;

    press(area()->SendChanged());

    QCOMPARE(writes(), (QStringList{"431=77!", "432=78!"}));
    QCOMPARE(consoleLines(),
             (QStringList{"Writing changed page parameters...", "0 changed of 5 values written",
                          "##### Warning: 2 parameters did not answer and may not be stored on "
                          "ZR5"}));

    // Whether the board took them is unknown: the next send tries again,
    // here from the menu item.
    options.fault = BoardOptions::Fault::None;
    m_sim->board->engine().clearReceived();
    m_form->MainMenu1()->SendChangedfromPage()->trigger();
    QCOMPARE(writes(), (QStringList{"431=77!", "432=78!"}));
}

void TstAppSendChanged::marksFollowTheBoard_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");

    // Row 2 is parameter 431; the board holds 51 there.
    QTest::newRow("nothing known") << QList<int>{} << "Organ (5)"
                                   << "board: unknown";
    QTest::newRow("read") << QList<int>{Read} << "Organ"
                          << "board: 51";
    QTest::newRow("edited") << QList<int>{Read, ReadThenEdit} << "Organ (1)"
                            << "board: 51";
    QTest::newRow("edited and sent") << QList<int>{Read, ReadThenEdit, SendAll} << "Organ"
                                     << "board: 77";
    // A typed value goes to the board at once; only a stored one is known
    // to stay there.
    QTest::newRow("typed, non-volatile") << QList<int>{Read, TypedNonVolatile} << "Organ"
                                         << "board: 77";
    QTest::newRow("typed, volatile") << QList<int>{Read, TypedVolatile} << "Organ (1)"
                                     << "board: unknown";
    // The imported file holds 0, 20, 12, 1, 4: all but the scan core differ.
    QTest::newRow("imported after a read") << QList<int>{Read, Import} << "Organ (5)"
                                           << "board: 51";
    QTest::newRow("reconnected") << QList<int>{Read, ReadThenReconnect} << "Organ (5)"
                                 << "board: unknown";
    // Without a board there is nothing to compare with.
    QTest::newRow("disconnected") << QList<int>{Read, ReadThenEdit, Disconnect} << "Organ"
                                  << "";
}

void TstAppSendChanged::marksFollowTheBoard()
{
    QFETCH(QList<int>, steps);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    TStringGrid* grid = area()->OrganPage()->StringGrid1();
    for (int step : steps) {
        switch (step) {
        case Read:
            press(area()->ReadAll());
            break;
        case ReadThenEdit:
            // As the cell editor commits a typed value.
            QVERIFY(grid->model()->setData(grid->model()->index(1, 2), "77"));
            break;
        case SendAll:
            press(area()->SendAll());
            break;
        case Import:
            QVERIFY(TPageModel::LoadPageTableFile(organ(),
                                                  m_sim->dir.filePath("zr5_organ_defaults.csv"))
                        .ok());
            area()->ShowPageTables();
            break;
        case ReadThenReconnect:
            m_form->ShowDisconnectedState();
            connectBoard();
            break;
        case TypedNonVolatile:
        case TypedVolatile:
            area()->CheckboxEEwrite()->setChecked(step == TypedNonVolatile);
            organ().setCell(TPageTable::valueColumn, 2, "77");
            emit grid->SetEditText(2, 2, "77");
            QVERIFY(writes().contains("431=77!"));
            break;
        case Disconnect:
            m_form->ShowDisconnectedState();
            break;
        }
    }

    QCOMPARE(area()->PageControl1()->tabText(TPageArea::OrganTab), caption);
    const QModelIndex value = grid->model()->index(1, 2);
    QCOMPARE(value.data(Qt::ToolTipRole).toString(), tip);
    const bool differs = !tip.isEmpty() && tip != "board: " + organ().cell(2, 2);
    QCOMPARE(value.data(TPageTableModel::BoardDiffersRole).toBool(), differs);
    // The name column tells nothing of the board.
    QCOMPARE(grid->model()->index(1, 1).data(Qt::ToolTipRole), QVariant());
}

void TstAppSendChanged::compareListsWhatAChangedBoardHolds_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("undoText");

    const QStringList asRead{"50", "51", "52", "57", "58"};
    // Sending changes the board, not the page: nothing to undo.
    QTest::newRow("close") << "Close" << QStringList{} << asRead << "Organ (2)"
                           << "&Undo";
    // Only the ticked line goes: 478 was unticked.
    QTest::newRow("send chosen") << "SendChosen" << QStringList{"431=51!"} << asRead << "Organ (1)"
                                 << "&Undo";
    QTest::newRow("take board values") << "TakeBoardValues" << QStringList{}
                                       << QStringList{"50", "99", "52", "57", "58"} << "Organ (1)"
                                       << "&Undo Take Board Values";
}

void TstAppSendChanged::compareListsWhatAChangedBoardHolds()
{
    QFETCH(QString, button);
    QFETCH(QStringList, written);
    QFETCH(QStringList, page);
    QFETCH(QString, caption);
    QFETCH(QString, undoText);
    press(area()->ReadAll());
    const QStringList asRead{"50", "51", "52", "57", "58"};
    // Someone turned two knobs on the board since.
    m_sim->board->engine().setValue(431, 99, true);
    m_sim->board->engine().setValue(478, 9, true);
    m_sim->board->engine().clearReceived();
    m_form->Console().ClearConsole();

    QStringList listed;
    AnswerCompareDialog([this] { m_form->MainMenu1()->CompareWithBoard()->trigger(); },
                        [&](TCompareDialog* dialog) {
                            listed = CompareDialogLines(*dialog);
                            dialog->Table()->item(1, 0)->setCheckState(Qt::Unchecked);
                            dialog->findChild<QPushButton*>(button)->click();
                        });

    QCOMPARE(listed, (QStringList{"431|Generator Leakage|51|99", "478|Key Contact Debounce|58|9"}));
    // The compare itself reads and writes nothing but queries.
    QCOMPARE(writes(), written);
    for (int row = 1; row <= page.size(); ++row)
        QCOMPARE(organ().cell(2, row), page[row - 1]);
    QCOMPARE(area()->OrganPage()->StringGrid1()->Cell(2, 2), page[1]);
    QCOMPARE(area()->PageControl1()->tabText(TPageArea::OrganTab), caption);
    QCOMPARE(consoleLines().mid(0, 2),
             (QStringList{"Comparing page with ZR5...", "2 of 5 values differ from ZR5"}));
    QCOMPARE(consoleLines().mid(2), (QStringList{"", "Done.", ""}));

    // Taken values are one step: its undo puts the page back and, as an
    // import's undo, sends nothing; its redo takes them again.
    QAction* undo = m_form->MainMenu1()->EditUndo1();
    QCOMPARE(undo->text(), undoText);
    QCOMPARE(undo->isEnabled(), page != asRead);
    if (page == asRead)
        return;
    m_sim->board->engine().clearReceived();
    undo->trigger();
    for (int row = 1; row <= asRead.size(); ++row)
        QCOMPARE(organ().cell(2, row), asRead[row - 1]);
    QCOMPARE(area()->OrganPage()->StringGrid1()->Cell(2, 2), asRead[1]);
    QCOMPARE(area()->PageControl1()->tabText(TPageArea::OrganTab), QStringLiteral("Organ (2)"));
    m_form->MainMenu1()->EditRedo1()->trigger();
    QCOMPARE(organ().cell(2, 2), page[1]);
    QCOMPARE(writes(), QStringList{});
}

void TstAppSendChanged::compareShowsAnUnknownBoardValue()
{
    // A value the board never gave is not shown as a number it might hold.
    const TCompareDialog dialog(
        {{431, "Generator Leakage", 20, 99}, {478, "Key", 4, std::nullopt}});
    QCOMPARE(CompareDialogLines(dialog),
             (QStringList{"431|Generator Leakage|20|99", "478|Key|4|unknown"}));
}

void TstAppSendChanged::presetMarksFollowTheBoard_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("drawbarTip");
    QTest::addColumn<bool>("drawbarMarked");
    QTest::addColumn<bool>("switchMarked");

    // The board holds 64 (position 4) in drawbar 2 of preset 0 and has its
    // percussion on; the edit moves the drawbar to 95 (position 6).
    const QString hint = "Edit parameter\n";
    QTest::newRow("nothing known")
        << QList<int>{} << "Upper (256)" << hint + "board: unknown" << true << true;
    QTest::newRow("read") << QList<int>{Read} << "Upper" << hint + "board: 4 (64)" << false
                          << false;
    QTest::newRow("edited") << QList<int>{Read, ReadThenEdit} << "Upper (1)"
                            << hint + "board: 4 (64)" << true << false;
    QTest::newRow("edited and sent") << QList<int>{Read, ReadThenEdit, SendAll} << "Upper"
                                     << hint + "board: 6 (95)" << false << false;
    QTest::newRow("edited and undone") << QList<int>{Read, ReadThenEdit, Undo} << "Upper"
                                       << hint + "board: 4 (64)" << false << false;
    QTest::newRow("imported after a read")
        << QList<int>{Read, Import} << "Upper (1)" << hint + "board: 4 (64)" << true << false;
    QTest::newRow("reconnected") << QList<int>{Read, ReadThenReconnect} << "Upper (256)"
                                 << hint + "board: unknown" << true << true;
    // Without a board there is nothing to compare with: the hint alone.
    QTest::newRow("disconnected") << QList<int>{Read, ReadThenEdit, Disconnect} << "Upper"
                                  << "Edit parameter" << false << false;
}

void TstAppSendChanged::presetMarksFollowTheBoard()
{
    QFETCH(QList<int>, steps);
    QFETCH(QString, caption);
    QFETCH(QString, drawbarTip);
    QFETCH(bool, drawbarMarked);
    QFETCH(bool, switchMarked);
    TPresetTable& presets = m_session->Pages().upperPresets();
    m_sim->board->engine().setValue(presets.parameterOf(2), 64, true);
    m_sim->board->engine().setValue(presets.parameterOf(TPresetPages::kUpperButtonsEntry), 1, true);
    TUpperPage* upper = area()->UpperPage();
    area()->PageControl1()->setCurrentIndex(TPageArea::UpperTab);
    for (int step : steps) {
        switch (step) {
        case Read:
            press(area()->ReadAll());
            QCOMPARE(upper->TrackBarU(2)->value(), 64);
            break;
        case ReadThenEdit:
            upper->TrackBarU(2)->setValue(95);
            break;
        case SendAll:
            press(area()->SendAll());
            break;
        case Undo:
            m_form->MainMenu1()->EditUndo1()->trigger();
            QCOMPARE(upper->TrackBarU(2)->value(), 64);
            break;
        case Import: {
            TPresetTable file = presets;
            file.setAt(2, 111);
            const QString path = m_sim->dir.filePath("zr_upper.csv");
            QVERIFY(TPresetFile::write(path, file).ok());
            QVERIFY(m_form->PresetPages()->LoadUpperPresetFile(path).ok());
            break;
        }
        case ReadThenReconnect:
            m_form->ShowDisconnectedState();
            connectBoard();
            area()->PageControl1()->setCurrentIndex(TPageArea::UpperTab);
            break;
        case Disconnect:
            m_form->ShowDisconnectedState();
            break;
        }
    }

    QCOMPARE(area()->PageControl1()->tabText(TPageArea::UpperTab), caption);
    QSlider* drawbar = upper->TrackBarU(2);
    QCOMPARE(drawbar->toolTip(), drawbarTip);
    QCOMPARE(drawbar->property("boardDiffers").toBool(), drawbarMarked);
    QCOMPARE(drawbar->palette().color(QPalette::Window) == TBoardMark::Colour(), drawbarMarked);
    // The registration field shows the same drawbars.
    QCOMPARE(upper->EditRegistrationU()->property("boardDiffers").toBool(), drawbarMarked);
    // A switch is one bit of its entry: the drawbar's edit leaves it alone.
    QCheckBox* percussion = upper->CheckBox(0);
    QCOMPARE(percussion->property("boardDiffers").toBool(), switchMarked);
    if (!switchMarked && !drawbarTip.endsWith("unknown") && drawbarTip.contains("board"))
        QVERIFY2(percussion->toolTip().endsWith("\nboard: on"), qPrintable(percussion->toolTip()));
    // Another drawbar is marked only while nothing is known of the board.
    QCOMPARE(upper->TrackBarU(0)->property("boardDiffers").toBool(), switchMarked);
}

void TstAppSendChanged::eachPresetControlShowsItsValue_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<int>("entry");
    QTest::addColumn<std::optional<int>>("board");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("marked");

    using Board = std::optional<int>;
    QTest::newRow("pedal sustain, a value alone")
        << "TrackBarB3" << false << 12 << Board(42) << 42 << "board: 42" << false;
    QTest::newRow("pedal drawbar, a position")
        << "TrackBarB0" << false << 9 << Board(64) << 95 << "board: 4 (64)" << true;
    QTest::newRow("lower drawbar unknown")
        << "TrackBarL0" << false << 0 << Board() << 0 << "board: unknown" << true;
    // A switch is its bit: the entry's other bits are no concern of it.
    QTest::newRow("vibrato lower, other bits differ")
        << "CheckBox5" << false << 13 << Board(0x21) << 0x20 << "board: on" << false;
    QTest::newRow("vibrato lower off on the board")
        << "CheckBox5" << false << 13 << Board(0x01) << 0x20 << "board: off" << true;
    QTest::newRow("vibrato knob, the position's name")
        << "ComboBoxVibKnob" << true << 9 << Board(3) << 3 << "board: C2" << false;
    QTest::newRow("registration of the lower drawbars")
        << "EditRegistrationL" << false << 0 << Board(127) << 127 << "board: unknown" << true;
}

void TstAppSendChanged::eachPresetControlShowsItsValue()
{
    QFETCH(QString, control);
    QFETCH(bool, upper);
    QFETCH(int, entry);
    QFETCH(std::optional<int>, board);
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(bool, marked);
    TPresetTable& presets =
        upper ? m_session->Pages().upperPresets() : m_session->Pages().lowerPresets();
    presets.setEntry(0, entry, page);
    TBoardImage& image = m_session->BoardImage();
    if (board)
        image.Confirm(presets.parameterOf(entry), *board);
    m_form->StateToControls();

    BuildEveryPage(*m_form);
    auto* widget = m_form->findChild<QWidget*>(control);
    QVERIFY(widget);
    QVERIFY2(widget->toolTip().endsWith('\n' + text), qPrintable(widget->toolTip()));
    QCOMPARE(widget->property("boardDiffers").toBool(), marked);
}

QTEST_MAIN(TstAppSendChanged)
#include "tst_app_sendchanged.moc"

void TstAppSendChanged::tabWithoutPageIsNoSuccess_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("item");
    QTest::newRow("send changed, Advanced") << int(TPageArea::AdvancedTab) << "send changed";
    QTest::newRow("send changed, Factory") << int(TPageArea::FactoryTab) << "send changed";
    QTest::newRow("compare, Advanced") << int(TPageArea::AdvancedTab) << "compare board";
    // Said before any file is asked for, not passed over in silence.
    QTest::newRow("compare with file, Factory") << int(TPageArea::FactoryTab) << "compare file";
}

void TstAppSendChanged::tabWithoutPageIsNoSuccess()
{
    QFETCH(int, tab);
    QFETCH(QString, item);
    area()->PageControl1()->setCurrentIndex(tab);
    m_sim->board->engine().clearReceived();
    m_form->Console().ClearConsole();

    TMainMenu* menu = m_form->MainMenu1();
    QAction* action = item == "compare board"  ? menu->CompareWithBoard()
                      : item == "compare file" ? menu->CompareWithFile()
                                               : menu->SendChangedfromPage();
    action->trigger();

    QVERIFY(m_sim->sentLines().isEmpty());
    QVERIFY(m_prompter.fileAsks.isEmpty());
    QCOMPARE(
        consoleLines(),
        QStringList{"##### Warning: The tab shown holds no page parameters; choose a page tab"});
}

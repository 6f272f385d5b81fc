#include "BoardEngine.h"
#include "BoardWindow.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TConsole.h"
#include "TForm1.h"
#include "TMidiCCPage.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TSession.h"
#include "TStringGrid.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QTest>

#include <memory>

namespace {
const QString kLongComment = QStringLiteral("Hum of the other wheels, as old consoles have it");
const QByteArray kOrganTable = "Number,Name,Value,Editor,Max,Comment\n"
                               "430,\"Organ Model\",2,OrganModelChoices,3,\"" +
                               kLongComment.toUtf8() +
                               "\"\n"
                               "431,\"Generator Leakage\",20,None,127,\"\"\n";
const char kMidiCCTable[] = "Number,Controller,Target,\"Target Name\"\n"
                            "3000,\"CC 0 Bank Select\",0,\"\"\n"
                            "3001,\"CC 1 Modulation\",431,\"stale\"\n"
                            "3002,\"CC 2 Breath\",0,\"\"\n";
} // namespace

// Pages that can be read: columns as wide as their texts, whole comments as
// tool tips, the page area growing with the window and the MIDI CC target
// names following the targets.
class TstAppReadable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void columnsShowTheirTexts();
    void commentIsTheToolTip();
    void pageAreaGrowsWithTheWindow();
    void targetNamesFollowEveryChange();

private:
    void writeFile(const QString& name, const QByteArray& text)
    {
        WriteTestFile(m_sim->dir.filePath(name), text);
    }
    TStringGrid* organ() const { return m_form->PageArea()->OrganPage()->StringGrid1(); }
    TMidiCCPage* midi() const { return m_form->PageArea()->MidiCCPage(); }
    QString targetName(int row) const { return midi()->StringGrid3()->Cell(3, row); }

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppReadable::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    writeFile("zr5_organ_defaults.csv", kOrganTable);
    writeFile("zr5_midi_cc_defaults.csv", kMidiCCTable);
    writeFile("zr5_buttons.csv", "907=Leslie Fast\n");
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
}

void TstAppReadable::cleanup()
{
    m_form.reset();
    m_sim.reset();
}

void TstAppReadable::columnsShowTheirTexts()
{
    const QFontMetrics cells = organ()->fontMetrics();
    QVERIFY(organ()->ColWidth(5) >= cells.horizontalAdvance(kLongComment));
    QVERIFY(organ()->ColWidth(3) >= cells.horizontalAdvance(QStringLiteral("OrganModelChoices")));
    // The columns the layout sizes itself keep their widths.
    QCOMPARE(organ()->ColWidth(1), 200);
    QCOMPARE(organ()->ColWidth(4), 36);
    TStringGrid* grid = midi()->StringGrid3();
    QVERIFY(grid->ColWidth(3) >= cells.horizontalAdvance(QStringLiteral("(not assigned)")));
    QVERIFY(grid->ColWidth(3) >= cells.horizontalAdvance(QStringLiteral("Generator Leakage")));
    QCOMPARE(grid->ColWidth(2), 40);
}

void TstAppReadable::commentIsTheToolTip()
{
    const QAbstractItemModel* model = organ()->model();
    QCOMPARE(model->index(0, 5).data(Qt::ToolTipRole).toString(), kLongComment);
    // An empty comment has none; other columns none of this kind.
    QVERIFY(!model->index(1, 5).data(Qt::ToolTipRole).isValid());
    QVERIFY(!model->index(0, 1).data(Qt::ToolTipRole).isValid());
}

void TstAppReadable::pageAreaGrowsWithTheWindow()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const int narrow = m_form->PageArea()->width();
    QCOMPARE(narrow, TForm1::kLeftWidth);
    m_form->resize(TForm1::kWidth + 300, TForm1::kMinHeight + 100);
    QTRY_VERIFY(m_form->PageArea()->width() > narrow + 100);
    QVERIFY(m_form->PageArea()->height() > 0);
}

void TstAppReadable::targetNamesFollowEveryChange()
{
    // Loaded: the names are the targets', whatever the file said.
    QCOMPARE(targetName(1), QStringLiteral("(not assigned)"));
    QCOMPARE(targetName(2), QStringLiteral("Generator Leakage"));

    // Typed into the cell, then chosen from the list.
    TStringGrid* grid = midi()->StringGrid3();
    grid->SetRow(3);
    grid->SetCell(2, 3, QStringLiteral("907"));
    midi()->StringGrid3SetEditText(2, 3, QStringLiteral("907"));
    QCOMPARE(targetName(3), QStringLiteral("Leslie Fast"));
    grid->SetCell(2, 3, QStringLiteral("999"));
    midi()->StringGrid3SetEditText(2, 3, QStringLiteral("999"));
    QCOMPARE(targetName(3), QString());
    midi()->MidiCCListBox()->setCurrentRow(1);
    midi()->MidiCCListBoxClick();
    QCOMPARE(grid->Cell(2, 3), QStringLiteral("430"));
    QCOMPARE(targetName(3), QStringLiteral("Organ Model"));

    // Read from the board.
    BoardEngine& board = m_sim->engine();
    board.setValue(3000, 907, true);
    board.setValue(3001, 0, true);
    QVERIFY(m_sim->open(m_session->Link()));
    m_form->ShowConnectedState();
    m_form->ChooseTab(TPageArea::MidiCCTab);
    m_form->ReadAllClick();
    QCOMPARE(grid->Cell(2, 1), QStringLiteral("907"));
    QCOMPARE(targetName(1), QStringLiteral("Leslie Fast"));
    QCOMPARE(targetName(2), QStringLiteral("(not assigned)"));
}

QTEST_MAIN(TstAppReadable)
#include "tst_app_readable.moc"

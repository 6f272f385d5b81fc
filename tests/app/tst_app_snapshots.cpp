#include "BoardEngine.h"
#include "BoardOptions.h"
#include "BoardWindow.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "SnapshotChoices.h"
#include "TBackupSet.h"
#include "TBoardImage.h"
#include "TConsole.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TPresetFile.h"
#include "TSession.h"
#include "TSnapshots.h"
#include "TSnapshotsDialog.h"
#include "TStringGrid.h"
#include "TUpperPage.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QQueue>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {
const char kOrganTable[] = "Number,Name,Value,Editor,Max,Comment\n"
                           "430,\"Organ Model\",2,None,3,\"\"\n"
                           "431,\"Generator Leakage\",20,None,127,\"\"\n"
                           "432,\"Wheel Crosstalk\",12,None,127,\"\"\n";
const char kRotaryTable[] = "Number,Name,Value\n"
                            "600,\"Cab1 Horn Slow Speed\",48\n";
const char kMidiCCTable[] = "Number,Controller,Target,\"Target Name\"\n"
                            "3000,\"CC 0 Bank Select\",0,\"(not assigned)\"\n"
                            "3001,\"CC 1 Modulation\",431,\"Generator Leakage\"\n";

// Answers the snapshot questions from a script and keeps what was shown.
class ScriptedChoices : public SnapshotChoices
{
public:
    std::optional<QString> SnapshotName() override { return name; }
    Choice ChooseSnapshot(const QStringList& offered) override
    {
        labels = offered;
        ++offers;
        return choices.isEmpty() ? Choice{} : choices.dequeue();
    }
    void ShowDifferences(const QStringList& lines) override { shown = lines; }
    bool ConfirmRestore(const QStringList& lines) override
    {
        confirmList = lines;
        if (onConfirm)
            onConfirm();
        return confirm;
    }

    std::optional<QString> name = QString();
    QQueue<Choice> choices;
    bool confirm = true;
    std::function<void()> onConfirm;
    QStringList labels;
    int offers = 0;
    QStringList shown;
    QStringList confirmList;
};
} // namespace

// Snapshots in the real main window, against the in-process simulated board
// on simulated time: what the pages hold is kept, and put back onto a board
// that was changed since.
class TstAppSnapshots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveSnapshot_data();
    void saveSnapshot();
    void saveChecksTheCellBeingTyped();
    void roundTripRestoresTheBoard();
    void restoredPagesShowWhatTheBoardHolds();
    void dialogChoosesAndShows();
    void dialogNamesTheComparedSet();
    void restoreNotDone_data();
    void restoreNotDone();
    void compareNotDone_data();
    void compareNotDone();
    void setNamingNoSettingIsNotUsed_data();
    void setNamingNoSettingIsNotUsed();
    void compareRecordsWhatItRead();
    void restoreRecordsWhatTheBoardConfirmed_data();
    void restoreRecordsWhatTheBoardConfirmed();
    void restoreLeavesEntriesTheSetDoesNotHold();
    void dialogIsBuiltWhenFirstUsed();

private:
    void writeFile(const QString& name, const QByteArray& text)
    {
        WriteTestFile(m_sim->dir.filePath(name), text);
    }
    void connectBoard();
    // Saves a snapshot of the pages, then changes the board by hand.
    void snapshotThenChangeBoard();
    // Restores the snapshot; once its compare list is shown the user
    // "cancelled" or the board falls "silent" (or neither).
    void restoreAndThen(const QString& how);
    QStringList consoleLines() const { return m_form->ConsoleBox()->Lines(); }
    BoardEngine& board() const { return m_sim->engine(); }
    QString root() const { return m_sim->dir.filePath("backup"); }

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    ScriptedChoices m_choices;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppSnapshots::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    writeFile("zr5_organ_defaults.csv", kOrganTable);
    writeFile("zr5_rotary_defaults.csv", kRotaryTable);
    writeFile("zr5_midi_cc_defaults.csv", kMidiCCTable);
    m_prompter = ScriptedPrompter();
    m_choices = ScriptedChoices();
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
    m_form->Snapshots()->SetChoices(m_choices);
}

void TstAppSnapshots::cleanup()
{
    m_form.reset();
    m_sim.reset();
}

void TstAppSnapshots::connectBoard()
{
    QVERIFY(m_sim->open(m_session->Link()));
    m_form->ShowConnectedState();
    board().clearReceived();
    m_form->Console().ClearConsole();
}

void TstAppSnapshots::saveSnapshot_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<int>("sets");
    // Saving is refused when a file stands where the folder of the sets
    // would be, or when a page names a command, which could never be
    // written back.
    QTest::addColumn<bool>("fileInTheWay");
    // Put into the number column of the MIDI CC page's second row.
    QTest::addColumn<QString>("midiCCNumber");
    // What the refusal says; empty when the snapshot is not refused.
    QTest::addColumn<QString>("refusal");
    const std::optional<QString> sunday(QStringLiteral("Sunday"));
    const QString notSaved = QStringLiteral("##### Error: Snapshot not saved: ");
    QTest::newRow("named") << sunday << 1 << false << QString() << QString();
    QTest::newRow("without a name")
        << std::optional<QString>(QString()) << 1 << false << QString() << QString();
    QTest::newRow("cancelled") << std::optional<QString>() << 0 << false << QString() << QString();
    QTest::newRow("folder not writable") << sunday << 0 << true << QString() << notSaved;
    QTest::newRow("a page names no setting")
        << sunday << 0 << false << QStringLiteral("9999")
        << notSaved + QStringLiteral("1 row of the set names no setting of its page, the first "
                                     "zr5_midi_cc_defaults.csv, line 3: parameter 9999 (MIDI CC "
                                     "settings are 3000 to 3127)");
}

void TstAppSnapshots::saveSnapshot()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(int, sets);
    QFETCH(bool, fileInTheWay);
    QFETCH(QString, midiCCNumber);
    QFETCH(QString, refusal);
    m_choices.name = name;
    if (!midiCCNumber.isEmpty())
        m_session->Pages().midiCC().setCell(TPageTable::numberColumn, 2, midiCCNumber);
    if (fileInTheWay)
        writeFile("backup", "not a folder");
    // Without a board: a snapshot is what the pages hold.
    m_form->MainMenu1()->SaveSnapshot1()->trigger();
    const QList<TBackupSet::Entry> saved = TBackupSet::List(root());
    QCOMPARE(saved.size(), sets);
    if (!sets) {
        QVERIFY(!consoleLines().contains(QStringLiteral("Done.")));
        QCOMPARE(consoleLines().filter(QStringLiteral("##### Error: Snapshot not saved: ")).size(),
                 refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty())
            QVERIFY2(consoleLines().filter(refusal).size() == 1,
                     qPrintable(consoleLines().join('\n')));
        return;
    }
    QVERIFY(saved.at(0).snapshot);
    QCOMPARE(saved.at(0).label, *name);
    QVERIFY(consoleLines().contains(QStringLiteral("Done.")));
    TBackupSet set;
    QVERIFY(set.Read(saved.at(0).folder).ok());
    QCOMPARE(set.organ().cell(2, 1), QStringLiteral("2"));
    QCOMPARE(set.midiCC().cell(2, 2), QStringLiteral("431"));

    // The list offers it by kind and name.
    m_form->MainMenu1()->Snapshots1()->trigger();
    QCOMPARE(m_choices.labels.size(), 1);
    QVERIFY(m_choices.labels.at(0).contains(QStringLiteral("Snapshot")));
    QVERIFY(m_choices.labels.at(0).endsWith(name->isEmpty() ? QStringLiteral("Snapshot") : *name));
}

void TstAppSnapshots::snapshotThenChangeBoard()
{
    // The board starts as the pages are, so that only the hand's changes
    // differ.
    const TPageModel& pages = m_session->Pages();
    for (const TPageTable* table : {&pages.organ(), &pages.rotary(), &pages.midiCC()})
        for (int row = 1; row <= table->dataRowCount(); ++row)
            board().setValue(*table->ParameterNumberOf(row),
                             table->CellInt(TPageTable::valueColumn, row), true);
    for (const TPresetTable* presets : {&pages.upperPresets(), &pages.lowerPresets()})
        for (int i = 0; i < TPresetTable::entryCount; ++i)
            board().setValue(presets->parameterOf(i), presets->at(i), true);
    connectBoard();
    m_choices.name = QStringLiteral("before the gig");
    m_form->MainMenu1()->SaveSnapshot1()->trigger();
    QCOMPARE(TBackupSet::List(root()).size(), 1);
    // By hand on the board, as a user at its panel would.
    board().setValue(431, 99, true);
    board().setValue(1003, 77, true);
    board().setValue(3001, 0, true);
    m_form->Console().ClearConsole();
}

void TstAppSnapshots::restoreAndThen(const QString& how)
{
    m_choices.onConfirm = [this, how] {
        if (how == "cancelled")
            m_form->Console().SetCancelFlag(1);
        if (how == "silent")
            board().options().fault = BoardOptions::Fault::Silent;
    };
    m_choices.choices.enqueue({SnapshotChoices::Action::Restore, 0});
    m_form->MainMenu1()->Snapshots1()->trigger();
    QVERIFY(!m_choices.confirmList.isEmpty());
}

void TstAppSnapshots::saveChecksTheCellBeingTyped()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    TStringGrid* organ = m_form->PageArea()->OrganPage()->StringGrid1();
    QTest::mouseClick(organ->viewport(), Qt::LeftButton, {}, organ->CellRect(2, 1).center());
    // 9 is beyond the row's maximum of 3; the cell is still being typed.
    QTest::keyClick(organ, '9');
    QVERIFY(organ->viewport()->findChild<QLineEdit*>());
    m_choices.name = QStringLiteral("typed");

    m_form->MainMenu1()->SaveSnapshot1()->trigger();

    const QList<TBackupSet::Entry> saved = TBackupSet::List(root());
    QCOMPARE(saved.size(), 1);
    TBackupSet set;
    QVERIFY(set.Read(saved.at(0).folder).ok());
    // The check refused the typed value: the cell keeps what it held.
    QCOMPARE(set.organ().cell(2, 1), QStringLiteral("2"));
}

void TstAppSnapshots::roundTripRestoresTheBoard()
{
    snapshotThenChangeBoard();
    // An update backup beside it is offered too, newest first.
    TBackupSet older;
    QVERIFY(older.Write(root(), QDateTime(QDate(2020, 1, 1), QTime()), nullptr).ok());
    m_choices.choices.enqueue({SnapshotChoices::Action::Compare, 0});
    m_choices.choices.enqueue({SnapshotChoices::Action::Restore, 0});
    m_form->MainMenu1()->Snapshots1()->trigger();
    QCOMPARE(m_choices.labels.size(), 2);
    QVERIFY(m_choices.labels.at(1).contains(QStringLiteral("Update backup")));

    // The rows changed by hand lead the compare list; equal rows follow.
    const QStringList& lines = m_choices.confirmList;
    QCOMPARE(m_choices.shown, lines);
    const auto at = [&lines](const QString& start) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).startsWith(start))
                return i;
        return -1;
    };
    const int firstEqual = at(QStringLiteral("Organ 430"));
    QVERIFY(firstEqual > 0);
    QCOMPARE(lines.at(at(QStringLiteral("Organ 431"))),
             QStringLiteral("Organ 431 Generator Leakage: board 99, snapshot 20"));
    QVERIFY(at(QStringLiteral("Organ 431")) < firstEqual);
    QVERIFY(at(QStringLiteral("MIDI CC 3001")) < firstEqual);
    QVERIFY(at(QStringLiteral("Upper 1003")) < firstEqual);
    for (int i = firstEqual; i < lines.size(); ++i)
        QVERIFY2(!lines.at(i).contains(QStringLiteral(": board ")), qPrintable(lines.at(i)));

    // The board now equals the snapshot, written non-volatile.
    TBackupSet snapshot;
    QVERIFY(snapshot.Read(TBackupSet::List(root()).at(0).folder).ok());
    for (const TPageTable* table : {&snapshot.organ(), &snapshot.rotary(), &snapshot.midiCC()})
        for (int row = 1; row <= table->dataRowCount(); ++row)
            QCOMPARE(board().value(*table->ParameterNumberOf(row)),
                     table->CellInt(TPageTable::valueColumn, row));
    for (const TPresetTable* presets : {&snapshot.upperPresets(), &snapshot.lowerPresets()})
        for (int i = 0; i < TPresetTable::entryCount; ++i)
            if (!TPresetFile::isDummyEntry(presets->side(), i % TPresetTable::entriesPerPreset))
                QCOMPARE(board().value(presets->parameterOf(i)), presets->at(i));
    QVERIFY(m_sim->sentLines().contains(QStringLiteral("wen=1")));
    QVERIFY(m_sim->sentLines().contains(QStringLiteral("431=20!")));
    const QStringList console = consoleLines();
    QVERIFY(console.filter(QRegularExpression("^(\\d+) of \\1 values restored$")).size() == 1);
    QCOMPARE(console.mid(console.size() - 2), (QStringList{"Done.", ""}));
}

void TstAppSnapshots::restoredPagesShowWhatTheBoardHolds()
{
    snapshotThenChangeBoard();
    TPageArea* area = m_form->PageArea();
    area->PageControl1()->setCurrentIndex(TPageArea::OrganTab);
    // The page takes the hand's value, and an edit after it is a step.
    area->ReadAll()->click();
    QCOMPARE(m_session->Pages().organ().cell(TPageTable::valueColumn, 2), QStringLiteral("99"));
    area->UpperPage()->TrackBarU(0)->setValue(5);
    QCOMPARE(m_form->UndoStack()->count(), 1);

    m_choices.choices.enqueue({SnapshotChoices::Action::Restore, 0});
    m_form->MainMenu1()->Snapshots1()->trigger();
    QCOMPARE(board().value(431), 20);

    // The board confirmed each value written: the page and the board agree,
    // and no mark tells of the value the read had seen.
    QCOMPARE(area->PageControl1()->tabText(TPageArea::OrganTab), QStringLiteral("Organ"));
    const QModelIndex leakage = area->OrganPage()->StringGrid1()->model()->index(1, 2);
    QCOMPARE(leakage.data(Qt::ToolTipRole).toString(), QStringLiteral("board: 20"));
    // Steps taken before would undo into pages that are gone.
    QCOMPARE(m_form->UndoStack()->count(), 0);
}

void TstAppSnapshots::dialogChoosesAndShows()
{
    TSnapshotsDialog dialog(m_form.get());
    const auto clickLater = [&dialog](const char* button, int row) {
        QTimer::singleShot(0, &dialog, [&dialog, button, row] {
            dialog.SetList()->setCurrentRow(row);
            dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
    };
    clickLater("BtnCompareSnapshot", 1);
    SnapshotChoices::Choice choice = dialog.ChooseSnapshot({"newest", "older"});
    QCOMPARE(choice.action, SnapshotChoices::Action::Compare);
    QCOMPARE(choice.index, 1);
    dialog.ShowDifferences({"Organ 431 Leakage: board 99, snapshot 20", "Organ 430 Model: 2"});
    QCOMPARE(dialog.DifferenceList()->item(0)->text(),
             QStringLiteral("Organ 431 Leakage: board 99, snapshot 20"));

    // Offered again, the list keeps the choice and the compare stays shown.
    // What the open dialog shows is compared once it has closed: a failed
    // check inside would leave it open.
    int row = -1;
    int differences = -1;
    QTimer::singleShot(0, &dialog, [&dialog, &row, &differences] {
        row = dialog.SetList()->currentRow();
        differences = dialog.DifferenceList()->count();
        dialog.findChild<QPushButton*>("BtnCloseSnapshots")->click();
    });
    choice = dialog.ChooseSnapshot({"newest", "older"});
    QCOMPARE(choice.action, SnapshotChoices::Action::Close);
    QCOMPARE(row, 1);
    QCOMPARE(differences, 2);

    // Nothing to choose: compare and restore cannot be pressed.
    bool restorable = true;
    QTimer::singleShot(0, &dialog, [&dialog, &restorable] {
        restorable = dialog.findChild<QPushButton*>("BtnRestoreSnapshot")->isEnabled();
        dialog.reject();
    });
    QCOMPARE(dialog.ChooseSnapshot({}).action, SnapshotChoices::Action::Close);
    QVERIFY(!restorable);
}

void TstAppSnapshots::dialogNamesTheComparedSet()
{
    TSnapshotsDialog dialog(m_form.get());
    auto* caption = dialog.findChild<QLabel*>("SnapshotCompareCaption");
    QVERIFY(caption);
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.SetList()->setCurrentRow(1);
        dialog.findChild<QPushButton*>("BtnCompareSnapshot")->click();
    });
    QCOMPARE(dialog.ChooseSnapshot({"2026-12-01   Snapshot", "2026-11-01   Update backup"}).index,
             1);
    dialog.ShowDifferences({"Organ 430 Model: 2"});
    QCOMPARE(caption->text(), QStringLiteral("Compare of 2026-11-01 Update backup with the board "
                                             "(changed rows first):"));

    // The restore asks over the same list and names the set it writes.
    QString question;
    QTimer::singleShot(0, &dialog, [&dialog, &question] {
        for (QDialog* confirm : dialog.findChildren<QDialog*>()) {
            for (const QLabel* label : confirm->findChildren<QLabel*>())
                question += label->text();
            confirm->reject();
        }
    });
    QVERIFY(!dialog.ConfirmRestore({"Organ 430 Model: 2"}));
    QCOMPARE(question, QStringLiteral("Write 2026-11-01 Update backup to the board "
                                      "(non-volatile)? The rows that change come first:"));

    // A set saved since moves it down the list: it stays the chosen one.
    int offered = -1;
    QTimer::singleShot(0, &dialog, [&dialog, &offered] {
        offered = dialog.SetList()->currentRow();
        dialog.reject();
    });
    dialog.ChooseSnapshot(
        {"2026-12-24   Snapshot", "2026-12-01   Snapshot", "2026-11-01   Update backup"});
    QCOMPARE(offered, 2);

    // No compare shown: the caption names none.
    dialog.ShowDifferences({});
    QCOMPARE(caption->text(), QStringLiteral("Compare with the board (changed rows first):"));
}

// A restore the user refuses, cancels or the board stops answering ends
// without "Done." and leaves the pages as they were.
void TstAppSnapshots::restoreNotDone_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("line");
    // What the list shows after it; empty: nothing, the user saw the rows
    // when asked.
    QTest::addColumn<QString>("shown");
    QTest::newRow("refused") << "refused"
                             << "^##### Warning: Process cancelled by user$" << QString();
    QTest::newRow("cancelled") << "cancelled"
                               << "^##### Warning: 1 of \\d+ values restored$"
                               << "^Restore cancelled: 1 of \\d+ values restored$";
    QTest::newRow("board silent")
        << "silent"
        << "^##### Error: No reply from the board for parameter 430: 0 of \\d+ values restored$"
        << "^No reply from the board for parameter 430: 0 of \\d+ values restored$";
}

void TstAppSnapshots::restoreNotDone()
{
    QFETCH(QString, how);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    snapshotThenChangeBoard();
    m_session->Pages().organ().setCell(TPageTable::valueColumn, 2, QStringLiteral("55"));
    m_choices.confirm = how != "refused";
    restoreAndThen(how);
    QCOMPARE(board().value(431), 99);
    QVERIFY(!consoleLines().contains(QStringLiteral("Done.")));
    QVERIFY2(consoleLines().filter(QRegularExpression(line)).size() == 1,
             qPrintable(consoleLines().join('\n')));
    QCOMPARE(m_session->Pages().organ().cell(TPageTable::valueColumn, 2), QStringLiteral("55"));
    // The list is offered again, with why the board does not hold the set
    // in view where the compare was.
    QCOMPARE(m_choices.offers, 2);
    if (shown.isEmpty())
        QCOMPARE(m_choices.shown, QStringList());
    else
        QVERIFY2(m_choices.shown.size() == 1 &&
                     QRegularExpression(shown).match(m_choices.shown.constFirst()).hasMatch(),
                 qPrintable(m_choices.shown.join('\n')));
}

// A compare or restore that cannot read the board returns to the list with
// the reason shown, writes nothing and never ends in "Done.".
void TstAppSnapshots::compareNotDone_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    const int compare = static_cast<int>(SnapshotChoices::Action::Compare);
    const int restore = static_cast<int>(SnapshotChoices::Action::Restore);
    const QString noBoard = QStringLiteral("##### Error: Not connected!");
    const QString silent = QStringLiteral("##### Error: No reply from the board for parameter "
                                          "430, the board was not changed");
    QTest::newRow("compare, no board") << "no board" << compare << noBoard << "Not connected!";
    QTest::newRow("restore, no board") << "no board" << restore << noBoard << "Not connected!";
    QTest::newRow("compare, board silent")
        << "silent" << compare << silent << silent.mid(QStringLiteral("##### Error: ").size());
    QTest::newRow("restore, board silent")
        << "silent" << restore << silent << silent.mid(QStringLiteral("##### Error: ").size());
}

void TstAppSnapshots::compareNotDone()
{
    QFETCH(QString, how);
    QFETCH(int, action);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    snapshotThenChangeBoard();
    if (how == "no board")
        m_form->MainMenu1()->Disconnect1()->trigger();
    else
        board().options().fault = BoardOptions::Fault::Silent;
    m_form->Console().ClearConsole();
    board().clearReceived();
    m_choices.choices.enqueue({static_cast<SnapshotChoices::Action>(action), 0});
    m_form->MainMenu1()->Snapshots1()->trigger();

    QCOMPARE(m_choices.offers, 2);
    QCOMPARE(m_choices.shown, QStringList{shown});
    QVERIFY(m_choices.confirmList.isEmpty());
    QVERIFY2(consoleLines().contains(line), qPrintable(consoleLines().join('\n')));
    QVERIFY(!consoleLines().contains(QStringLiteral("Done.")));
    QCOMPARE(board().value(431), 99);
}

// A snapshot whose table was edited to name a command is neither compared
// nor restored: the board hears nothing of it, not even a query (asking for
// 9999 would restart it).
void TstAppSnapshots::setNamingNoSettingIsNotUsed_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("compare") << static_cast<int>(SnapshotChoices::Action::Compare);
    QTest::newRow("restore") << static_cast<int>(SnapshotChoices::Action::Restore);
}

void TstAppSnapshots::setNamingNoSettingIsNotUsed()
{
    QFETCH(int, action);
    snapshotThenChangeBoard();
    QFile organ(
        QDir(TBackupSet::List(root()).constFirst().folder).filePath("zr5_organ_defaults.csv"));
    QVERIFY(organ.open(QIODevice::Append));
    organ.write("9999,Reset,0,None,0,\r\n");
    organ.close();
    board().clearReceived();
    m_choices.choices.enqueue({static_cast<SnapshotChoices::Action>(action), 0});
    m_form->MainMenu1()->Snapshots1()->trigger();

    QVERIFY(board().receivedLines().isEmpty());
    QCOMPARE(m_choices.offers, 2);
    QVERIFY(m_choices.confirmList.isEmpty());
    QCOMPARE(m_choices.shown.size(), 1);
    QVERIFY2(m_choices.shown.constFirst().contains(QStringLiteral(", line 5: parameter 9999 ")),
             qPrintable(m_choices.shown.constFirst()));
    QVERIFY(
        consoleLines().contains(QStringLiteral("##### Error: ") + m_choices.shown.constFirst()));
    QVERIFY(!consoleLines().contains(QStringLiteral("Done.")));
    QCOMPARE(board().value(431), 99);
}

void TstAppSnapshots::compareRecordsWhatItRead()
{
    snapshotThenChangeBoard();
    const TBoardImage& image = m_session->BoardImage();
    QCOMPARE(image.ValueOf(431), std::nullopt);
    const QSignalSpy changed(&image, &TBoardImage::Changed);
    m_choices.choices.enqueue({SnapshotChoices::Action::Compare, 0});
    m_form->MainMenu1()->Snapshots1()->trigger();
    QVERIFY(!m_choices.shown.isEmpty());
    // The marks are recounted once, not once per value.
    QCOMPARE(changed.count(), 1);

    // Every value read is the board's from now on, the hand's changes too,
    // and the pages (still the snapshot's) are marked where they differ.
    QCOMPARE(image.ValueOf(431), 99);
    QCOMPARE(image.ValueOf(430), 2);
    QCOMPARE(image.ValueOf(1003), 77);
    QCOMPARE(image.ValueOf(3001), 0);
    TPageArea* area = m_form->PageArea();
    QCOMPARE(area->PageControl1()->tabText(TPageArea::OrganTab), QStringLiteral("Organ (1)"));
    const QModelIndex leakage = area->OrganPage()->StringGrid1()->model()->index(1, 2);
    QCOMPARE(leakage.data(Qt::ToolTipRole).toString(), QStringLiteral("board: 99"));
    // Nothing was written.
    QCOMPARE(board().value(431), 99);

    // Opened again later, the old compare is gone: the board may have
    // changed since.
    m_form->MainMenu1()->Snapshots1()->trigger();
    QVERIFY(m_choices.shown.isEmpty());
}

// After a restore the image holds each value the board confirmed; a value
// the board did not answer may or may not have been taken and is unknown.
// Values not written keep what the compare before the restore read.
void TstAppSnapshots::restoreRecordsWhatTheBoardConfirmed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<std::optional<int>>("known");
    QTest::newRow("answered: written") << "answered" << 431 << std::optional<int>(20);
    QTest::newRow("answered: preset") << "answered" << 1003 << std::optional<int>(0);
    QTest::newRow("answered: MIDI CC") << "answered" << 3001 << std::optional<int>(431);
    QTest::newRow("silent: unanswered write") << "silent" << 430 << std::optional<int>();
    QTest::newRow("silent: not written") << "silent" << 431 << std::optional<int>(99);
    QTest::newRow("cancelled: written") << "cancelled" << 430 << std::optional<int>(2);
    QTest::newRow("cancelled: not written") << "cancelled" << 431 << std::optional<int>(99);
}

void TstAppSnapshots::restoreRecordsWhatTheBoardConfirmed()
{
    QFETCH(QString, how);
    QFETCH(int, parameter);
    QFETCH(std::optional<int>, known);
    snapshotThenChangeBoard();
    restoreAndThen(how);
    QCOMPARE(m_session->BoardImage().ValueOf(parameter), known);
}

// A set read from disk holds no Dummy preset entries: the restore neither
// lists nor sends them, and the pages keep their own.
void TstAppSnapshots::restoreLeavesEntriesTheSetDoesNotHold()
{
    snapshotThenChangeBoard();
    TPresetTable& upper = m_session->Pages().upperPresets();
    int dummy = 0;
    while (!TPresetFile::isDummyEntry(upper.side(), dummy % TPresetTable::entriesPerPreset))
        ++dummy;
    QVERIFY(dummy < TPresetTable::entryCount);
    const int number = upper.parameterOf(dummy);
    upper.setAt(dummy, 7);
    board().setValue(number, 9, true);

    m_choices.choices.enqueue({SnapshotChoices::Action::Restore, 0});
    m_form->MainMenu1()->Snapshots1()->trigger();
    QCOMPARE(board().value(431), 20);
    QVERIFY(
        m_choices.confirmList.filter(QRegularExpression(QStringLiteral("^Upper %1 ").arg(number)))
            .isEmpty());
    QCOMPARE(board().value(number), 9);
    QCOMPARE(m_session->Pages().upperPresets().at(dummy), 7);
    QVERIFY(consoleLines().contains(QStringLiteral("Done.")));
}

void TstAppSnapshots::dialogIsBuiltWhenFirstUsed()
{
    // A window of its own: the one of init() was already asked for it.
    std::unique_ptr<TSession> session;
    std::unique_ptr<TForm1> form = MakeBoardWindow(session, m_sim->dir, m_prompter, m_sound);
    QVERIFY(!form->findChild<TSnapshotsDialog*>());
    QVERIFY(form->Snapshots());
    QCOMPARE(form->findChildren<TSnapshotsDialog*>().size(), 1);
    form->Snapshots();
    QCOMPARE(form->findChildren<TSnapshotsDialog*>().size(), 1);
}

QTEST_MAIN(TstAppSnapshots)
#include "tst_app_snapshots.moc"

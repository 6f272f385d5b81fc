#include "BoardEngine.h"
#include "BoardWindow.h"
#include "CompareAnswer.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TCompareDialog.h"
#include "TConsole.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TPageModel.h"
#include "TPresetFile.h"
#include "TSession.h"
#include "TStringGrid.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// The page's table with two values turned.
const char kChangedTable[] = "Number,Name,Value,Editor,Max,Comment\n"
                             "430,\"Organ Model\",0,None,3,\"\"\n"
                             "431,\"Generator Leakage\",70,None,127,\"\"\n"
                             "432,\"Wheel Crosstalk\",12,None,127,\"\"\n"
                             "477,\"Active Scan Core\",1,None,7,\"\"\n"
                             "478,\"Key Contact Debounce\",9,None,31,\"\"\n";
// The same two changes with the rows in another order.
const char kReorderedTable[] = "Number,Name,Value,Editor,Max,Comment\n"
                               "478,\"Key Contact Debounce\",9,None,31,\"\"\n"
                               "432,\"Wheel Crosstalk\",12,None,127,\"\"\n"
                               "431,\"Generator Leakage\",70,None,127,\"\"\n"
                               "430,\"Organ Model\",0,None,3,\"\"\n"
                               "477,\"Active Scan Core\",1,None,7,\"\"\n";
const QStringList kPage{"0", "20", "12", "1", "4"};
} // namespace

// "Compare with File" on the Organ page, in the real main window with the
// in-process simulated board on simulated time.
class TstAppCompareFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsWhatTheFileChanges_data();
    void listsWhatTheFileChanges();
    void presetFileListsItsEntries_data();
    void presetFileListsItsEntries();
    void badFileChangesNothing_data();
    void badFileChangesNothing();

private:
    // Writes name into the program folder; returns its path.
    QString writeFile(const QString& name, const QByteArray& text)
    {
        const QString path = m_sim->dir.filePath(name);
        WriteTestFile(path, text);
        return path;
    }
    // Runs "Compare with File"; answer handles the dialog once it shows (the
    // flow handles events before it opens).
    void compareAnswering(const std::function<void(TCompareDialog*)>& answer);
    QStringList writes() const { return ParameterWrites(m_sim->sentLines()); }
    QStringList pageValues() { return pageValuesOf(m_session->Pages().organ()); }
    static QStringList pageValuesOf(const TPageTable& table);
    TPageArea* area() const { return m_form->PageArea(); }

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppCompareFile::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    writeFile("zr5_organ_defaults.csv", kFiveRowOrganTable);
    m_prompter = ScriptedPrompter();
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(m_sim->open(m_session->Link()));
    m_form->ShowConnectedState();
    area()->PageControl1()->setCurrentIndex(TPageArea::OrganTab);
    m_sim->board->engine().clearReceived();
}

void TstAppCompareFile::cleanup()
{
    m_form.reset();
    m_session.reset();
    m_sim.reset();
}

void TstAppCompareFile::compareAnswering(const std::function<void(TCompareDialog*)>& answer)
{
    AnswerCompareDialog([this] { m_form->MainMenu1()->CompareWithFile()->trigger(); }, answer);
}

QStringList TstAppCompareFile::pageValuesOf(const TPageTable& table)
{
    QStringList values;
    for (int row = 1; row <= table.dataRowCount(); ++row)
        values << table.cell(TPageTable::valueColumn, row);
    return values;
}

void TstAppCompareFile::listsWhatTheFileChanges_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("unticked");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("page");
    QTest::addColumn<QString>("undoText");

    // Only the ticked lines count: 478 is unticked in every case.
    const QStringList taken{"0", "70", "12", "1", "4"};
    const QByteArray changed(kChangedTable);
    const QList<int> second{1};
    QTest::newRow("close") << changed << "Close" << second << QStringList{} << kPage << "&Undo";
    QTest::newRow("send chosen") << changed << "SendChosen" << second << QStringList{"431=70!"}
                                 << taken << "&Undo Send File Values";
    QTest::newRow("take file values") << changed << "TakeFileValues" << second << QStringList{}
                                      << taken << "&Undo Take File Values";
    QTest::newRow("rows in another order")
        << QByteArray(kReorderedTable) << "SendChosen" << second << QStringList{"431=70!"} << taken
        << "&Undo Send File Values";
    // Nothing chosen is nothing done: no step that undoes nothing.
    QTest::newRow("send with no line ticked")
        << changed << "SendChosen" << QList<int>{0, 1} << QStringList{} << kPage << "&Undo";
    QTest::newRow("take with no line ticked")
        << changed << "TakeFileValues" << QList<int>{0, 1} << QStringList{} << kPage << "&Undo";
}

void TstAppCompareFile::listsWhatTheFileChanges()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, button);
    QFETCH(QList<int>, unticked);
    QFETCH(QStringList, written);
    QFETCH(QStringList, page);
    QFETCH(QString, undoText);
    m_prompter.fileNames.enqueue(writeFile("zr_changed.csv", text));

    QStringList listed;
    QString title;
    QStringList headers;
    compareAnswering([&](TCompareDialog* dialog) {
        title = dialog->windowTitle();
        QTableWidget* table = dialog->Table();
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        listed = CompareDialogLines(*dialog);
        for (int line : unticked)
            table->item(line, 0)->setCheckState(Qt::Unchecked);
        dialog->findChild<QPushButton*>(button)->click();
    });

    QCOMPARE(title, QStringLiteral("Compare with File"));
    QCOMPARE(headers, (QStringList{"Parameter", "Name", "Page", "File"}));
    QCOMPARE(listed, (QStringList{"431|Generator Leakage|20|70", "478|Key Contact Debounce|4|9"}));
    QCOMPARE(writes(), written);
    QCOMPARE(pageValues(), page);
    QCOMPARE(area()->OrganPage()->StringGrid1()->Cell(2, 2), page[1]);
    QVERIFY(m_prompter.messages.isEmpty());
    // The page's own file stays the one it was loaded from.
    QVERIFY(!m_session->ZR5Record().OrganParamFile.endsWith("zr_changed.csv"));

    // The page took the file's values as one step; its undo sends nothing.
    QAction* undo = m_form->MainMenu1()->EditUndo1();
    QCOMPARE(undo->text(), undoText);
    undo->trigger();
    QCOMPARE(pageValues(), kPage);
    QCOMPARE(area()->OrganPage()->StringGrid1()->Cell(2, 2), kPage[1]);
    QCOMPARE(writes(), written);
}

void TstAppCompareFile::presetFileListsItsEntries_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("taken");

    QTest::newRow("close") << "Close" << false << false;
    QTest::newRow("send chosen") << "SendChosen" << true << true;
    QTest::newRow("take file values") << "TakeFileValues" << false << true;
}

void TstAppCompareFile::presetFileListsItsEntries()
{
    QFETCH(QString, button);
    QFETCH(bool, sent);
    QFETCH(bool, taken);
    area()->PageControl1()->setCurrentIndex(TPageArea::UpperTab);
    TPresetTable& upper = m_session->Pages().upperPresets();
    const int first = upper.at(0);
    const int second = upper.at(17);
    // A Dummy entry (the file holds 0 there) keeps what the board gave it.
    const int dummy = 11;
    QVERIFY(TPresetFile::isDummyEntry(upper.side(), dummy));
    upper.setAt(dummy, 7);
    TPresetTable file = upper;
    file.setAt(0, first == 5 ? 6 : 5);
    file.setAt(17, second == 3 ? 4 : 3);
    const QString path = m_sim->dir.filePath("zr_upper.csv");
    QVERIFY(TPresetFile::write(path, file).ok());
    m_prompter.fileNames.enqueue(path);
    m_sim->board->engine().clearReceived();

    QStringList listed;
    compareAnswering([&](TCompareDialog* dialog) {
        QTableWidget* table = dialog->Table();
        for (int i = 0; i < table->rowCount(); ++i)
            listed << table->item(i, 1)->text() + '|' + table->item(i, 3)->text();
        table->item(0, 0)->setCheckState(Qt::Unchecked);
        dialog->findChild<QPushButton*>(button)->click();
    });

    QCOMPARE(listed, (QStringList{QStringLiteral("Preset 0 entry 0|%1").arg(file.at(0)),
                                  QStringLiteral("Preset 1 entry 1|%1").arg(file.at(17))}));
    // The unticked entry keeps its page value whatever the button.
    QCOMPARE(upper.at(0), first);
    QCOMPARE(upper.at(17), taken ? file.at(17) : second);
    QCOMPARE(upper.at(dummy), 7);
    if (taken) {
        // One step, whether the values were sent as well.
        m_form->MainMenu1()->EditUndo1()->trigger();
        QCOMPARE(upper.at(17), second);
        m_form->MainMenu1()->EditRedo1()->trigger();
        QCOMPARE(upper.at(17), file.at(17));
    }
    const QString write = QStringLiteral("%1=%2!").arg(upper.parameterOf(17)).arg(file.at(17));
    QCOMPARE(writes().contains(write), sent);
    QVERIFY(!writes().contains(QStringLiteral("%1=%2!").arg(upper.parameterOf(0)).arg(file.at(0))));
    QVERIFY(m_prompter.messages.isEmpty());
}

void TstAppCompareFile::badFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("exists");

    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not a table") << QByteArray("hello\nworld\n") << true;
}

void TstAppCompareFile::badFileChangesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, exists);
    const QString path =
        exists ? writeFile("zr_bad.csv", text) : m_sim->dir.filePath("zr_absent.csv");
    m_prompter.fileNames.enqueue(path);

    bool dialogShown = false;
    compareAnswering([&](TCompareDialog* dialog) {
        dialogShown = true;
        dialog->reject();
    });

    QVERIFY(!dialogShown);
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages[0].icon, Prompter::Icon::Error);
    QVERIFY2(m_prompter.messages[0].text.contains(QFileInfo(path).fileName()),
             qPrintable(m_prompter.messages[0].text));
    QCOMPARE(pageValues(), kPage);
    QCOMPARE(writes(), QStringList{});
}

QTEST_MAIN(TstAppCompareFile)
#include "tst_app_comparefile.moc"

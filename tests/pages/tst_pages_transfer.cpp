#include "BoardEngine.h"
#include "D2xxLibrary.h"
#include "FakeClock.h"
#include "RecordingHost.h"
#include "ScriptedBackend.h"
#include "ScriptedDevice.h"
#include "SimBoardBackend.h"
#include "TBoardImage.h"
#include "TLink.h"
#include "TLinkTestAccess.h"
#include "TPageCheck.h"
#include "TPageTable.h"
#include "TPageTransfer.h"
#include "TPresetTable.h"
#include "TZr5Com.h"
#include "TestLink.h"

#include <QTest>

// Whole-page reads and sends against the in-process simulated board: what
// goes on the wire, what lands in the table, and where a cancel stops.
class TestPageTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readTable();
    void headerOnlyTableExchangesNothing();
    void cancelledReadKeepsLaterRows();
    void sendTableIsNonVolatile();
    void readPresetsSelectsThePresetFirst();
    void sendPresetsWritesNoSelection();
    void lateReplyShiftsNoRow();
    void answerWithoutANumberKeepsTheRow();
    void endsWithDoneOrCountsTheSilentRows_data();
    void endsWithDoneOrCountsTheSilentRows();
    void cablePulledStopsAtOnce_data();
    void cablePulledStopsAtOnce();
    void silentBoardStopsThePage_data();
    void silentBoardStopsThePage();
    void nothingWithoutALink();
    void windowIsLiveWhileTheQuestionIsOut_data();
    void windowIsLiveWhileTheQuestionIsOut();
    void nextQuestionIsOutWhileTheRowIsStored_data();
    void nextQuestionIsOutWhileTheRowIsStored();
    void readAsksNothingPastWhereItStops_data();
    void readAsksNothingPastWhereItStops();
    void foreignRowsAreNeitherAskedNorWritten_data();
    void foreignRowsAreNeitherAskedNorWritten();

private:
    QList<QByteArray> lines() const;
    // The board's answers: row 430 + n holds 30 + n, preset entry i holds i % 100.
    void answerEveryRow();
    int questionsAsked() const;
    static TPageTable table(const QList<QStringList>& rows);

    // Runs op (read or send, table or presets) on a page of rows 430 ...
    bool run(const QString& op, TPageTransfer& transfer);

    std::unique_ptr<TestLink> m_t;
    std::shared_ptr<BoardEngine> m_engine;
    std::shared_ptr<SimBoardBackend> m_board;
    TPageTable m_page{1, 3};
    TPresetTable m_presets{TPresetTable::Side::Upper};
};

void TestPageTransfer::init()
{
    m_engine = std::make_shared<BoardEngine>();
    m_board = std::make_shared<SimBoardBackend>(m_engine);
    m_t = std::make_unique<TestLink>(m_board);
    QVERIFY(m_t->open());
    m_page = table({{"N", "Name", "V"},
                    {"430", "a", "1"},
                    {"431", "b", "2"},
                    {"432", "c", "3"},
                    {"433", "d", "4"},
                    {"434", "e", "5"},
                    {"435", "f", "6"},
                    {"436", "g", "7"}});
    m_presets = TPresetTable(TPresetTable::Side::Upper);
    for (int i = 0; i < TPresetTable::entryCount; ++i)
        m_presets.setAt(i, 9);
}

bool TestPageTransfer::run(const QString& op, TPageTransfer& transfer)
{
    if (op == "read table")
        return transfer.ReadTable(m_page, "Organ");
    if (op == "send table")
        return transfer.SendTable(m_page, "Organ");
    if (op == "read presets")
        return transfer.ReadPresets(m_presets, 413, 0);
    return transfer.SendPresets(m_presets);
}

void TestPageTransfer::cleanup()
{
    m_t.reset();
}

QList<QByteArray> TestPageTransfer::lines() const
{
    QList<QByteArray> out;
    for (const auto& line : m_engine->receivedLines())
        out << line.text;
    return out;
}

void TestPageTransfer::answerEveryRow()
{
    for (int param = 430; param <= 436; ++param)
        m_engine->setValue(param, param - 400, true);
    for (int i = 0; i < TPresetTable::entryCount; ++i)
        m_engine->setValue(m_presets.parameterOf(i), i % 100, true);
}

int TestPageTransfer::questionsAsked() const
{
    int questions = 0;
    for (const QByteArray& line : lines())
        questions += line.endsWith('?') ? 1 : 0;
    return questions;
}

TPageTable TestPageTransfer::table(const QList<QStringList>& rows)
{
    TPageTable t(int(rows.size()), 3);
    for (int r = 0; r < rows.size(); ++r)
        t.setRowCells(r, rows[r]);
    return t;
}

void TestPageTransfer::readTable()
{
    m_engine->setValue(600, 17, true);
    m_engine->setValue(602, 255, true);
    TPageTable t = table({{"Number", "Name", "Value"},
                          {"600", "Horn speed", "0"},
                          {"slow", "broken row", "5"},
                          {"602", "Drum speed", "0"}});
    QVERIFY(TPageTransfer(*m_t->com, m_t->host).ReadTable(t, "Rotary"));
    QCOMPARE(lines(), (QList<QByteArray>{"600?", "602?"}));
    QCOMPARE(t.cell(2, 1), QStringLiteral("17"));
    QCOMPARE(t.cell(2, 2), QStringLiteral("5"));
    QCOMPARE(t.cell(2, 3), QStringLiteral("255"));
    QCOMPARE(m_t->host.lines,
             QStringList{"##### Warning: Rotary table row 2 has no parameter number (\"slow\") - "
                         "skipped"});
    QCOMPARE(m_t->host.progressMax, 3);
    QCOMPARE(m_t->host.progress, 2);
    QCOMPARE(m_t->host.busyFlashes, 3);

    // A silent parameter keeps its value, is counted, and the read goes on.
    m_engine->options().fault = BoardOptions::Fault::Silent;
    TPageTransfer silent(*m_t->com, m_t->host);
    QVERIFY(silent.ReadTable(t, "Rotary"));
    QCOMPARE(t.cell(2, 1), QStringLiteral("17"));
    QCOMPARE(t.cell(2, 3), QStringLiteral("255"));
    QCOMPARE(silent.Unanswered(), 2);
}

void TestPageTransfer::headerOnlyTableExchangesNothing()
{
    TPageTable t = table({{"Number", "Name", "Value"}});
    QVERIFY(TPageTransfer(*m_t->com, m_t->host).ReadTable(t, "Organ"));
    QVERIFY(TPageTransfer(*m_t->com, m_t->host).SendTable(t, "Organ"));
    QVERIFY(lines().isEmpty());
    QCOMPARE(m_t->host.progressMax, 0);
}

void TestPageTransfer::cancelledReadKeepsLaterRows()
{
    TPageTable t =
        table({{"N", "Name", "V"}, {"430", "a", "1"}, {"431", "b", "2"}, {"432", "c", "3"}});
    m_engine->setValue(430, 40, true);
    m_engine->setValue(431, 41, true);
    // The click was handled during the first row's busy flash; the flag is
    // looked at once that row is done.
    m_t->host.cancelFlag = 1;
    QVERIFY(!TPageTransfer(*m_t->com, m_t->host).ReadTable(t, "Organ"));
    QCOMPARE(lines(), QList<QByteArray>{"430?"});
    QCOMPARE(t.cell(2, 1), QStringLiteral("40"));
    QCOMPARE(t.cell(2, 2), QStringLiteral("2"));
    QCOMPARE(t.cell(2, 3), QStringLiteral("3"));
}

void TestPageTransfer::sendTableIsNonVolatile()
{
    TPageTable t = table({{"CC", "Name", "Target"}, {"3005", "CC 5", "12"}, {"3006", "CC 6", " "}});
    QVERIFY(TPageTransfer(*m_t->com, m_t->host).SendTable(t, "MIDI CC"));
    QCOMPARE(lines(), (QList<QByteArray>{"wen=1", "3005=12!", "wen=1", "3006=0!"}));
    QVERIFY(m_engine->isNonVolatile(3005));
    QCOMPARE(m_engine->value(3005), 12);
}

void TestPageTransfer::readPresetsSelectsThePresetFirst()
{
    for (int i = 0; i < 256; ++i)
        m_engine->setValue(1256 + i, i % 128, true);
    TPresetTable lower(TPresetTable::Side::Lower);
    QVERIFY(TPageTransfer(*m_t->com, m_t->host).ReadPresets(lower, 414, 5));
    const QList<QByteArray> sent = lines();
    QCOMPARE(sent.size(), 257);
    QCOMPARE(sent.first(), QByteArray("414=5!"));
    QCOMPARE(sent[1], QByteArray("1256?"));
    QCOMPARE(sent.last(), QByteArray("1511?"));
    QCOMPARE(lower.at(200), 200 % 128);
    QCOMPARE(m_t->host.waits, QList<int>{20});
    QCOMPARE(m_t->host.progressMax, 255);
}

void TestPageTransfer::sendPresetsWritesNoSelection()
{
    TPresetTable upper(TPresetTable::Side::Upper);
    upper.setEntry(3, 0, 127);
    QVERIFY(TPageTransfer(*m_t->com, m_t->host).SendPresets(upper));
    const QList<QByteArray> sent = lines();
    QCOMPARE(sent.size(), 512);
    QVERIFY(!sent.contains("413=0!"));
    QCOMPARE(sent[0], QByteArray("wen=1"));
    QCOMPARE(sent[1], QByteArray("1000=0!"));
    QCOMPARE(sent[2 * 48 + 1], QByteArray("1048=127!"));
    QCOMPARE(m_engine->value(1048), 127);
}

void TestPageTransfer::lateReplyShiftsNoRow()
{
    for (int param = 430; param <= 436; ++param)
        m_engine->setValue(param, param - 400, true);
    // The board stops for 0.7 s when it takes the question of 432: its answer
    // comes while 433 is being asked.
    m_engine->options().pauseOnceAt = 432;
    m_engine->options().pauseMs = 700;
    TPageTransfer transfer(*m_t->com, m_t->host);

    QVERIFY(transfer.ReadTable(m_page, "Organ"));

    const QStringList expected{"30", "31", "3", "33", "34", "35", "36"};
    for (int row = 1; row <= 7; ++row)
        QCOMPARE(m_page.cell(2, row), expected[row - 1]);
    QCOMPARE(transfer.Unanswered(), 1);
}

void TestPageTransfer::answerWithoutANumberKeepsTheRow()
{
    // A garbled or refused answer is no value of the board's: read as 0, it
    // would put 0 on the page, and a page send then on the board.
    const QHash<QByteArray, QByteArray> answers{{"430?\r", "430=12\r"},
                                                {"431?\r", "431=x\r"},
                                                {"432?\r", "432=\r"},
                                                {"433?\r", "ERR\r"},
                                                {"434?\r", "434=1\xB7"
                                                           "2\r"},
                                                {"435?\r", "435=-3 [Vibrato]\r"},
                                                {"436?\r", "\n436=0\r"}};
    auto device = std::make_shared<ScriptedDevice>();
    TestLink t(std::make_shared<ScriptedBackend>(device));
    QVERIFY(t.open());
    device->onWrite = [&](const QByteArray& bytes) {
        if (answers.contains(bytes))
            device->schedule(answers.value(bytes), t.clock.nowMs() + 5);
    };
    TBoardImage image;
    TPageTransfer transfer(*t.com, t.host);
    transfer.SetBoardImage(&image);

    QVERIFY(transfer.ReadTable(m_page, "Organ"));

    const QStringList expected{"12", "2", "3", "4", "5", "-3", "0"};
    for (int row = 1; row <= 7; ++row)
        QCOMPARE(m_page.cell(2, row), expected[row - 1]);
    QCOMPARE(transfer.Unanswered(), 4);
    QCOMPARE(image.ValueOf(431), std::nullopt);
    QCOMPARE(image.ValueOf(435), std::optional<int>(-3));
}

void TestPageTransfer::endsWithDoneOrCountsTheSilentRows_data()
{
    QTest::addColumn<QString>("op");
    // The board pauses when it takes the line of this parameter (0: never);
    // a write waits 200 ms for its reply, a question 500 ms.
    QTest::addColumn<int>("pauseAt");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QStringList>("end");
    const QStringList done{"", "Done.", ""};
    QTest::newRow("read, all answered") << "read table" << 0 << 0 << done;
    QTest::newRow("send, all answered") << "send table" << 0 << 0 << done;
    QTest::newRow("read, one late")
        << "read table" << 432 << 700
        << QStringList{"##### Warning: 1 parameter did not answer and keeps its previous value"};
    QTest::newRow("read presets, two late")
        << "read presets" << 1003 << 1200
        << QStringList{"##### Warning: 2 parameters did not answer and keep their previous values"};
    QTest::newRow("send, one late")
        << "send table" << 432 << 300
        << QStringList{"##### Warning: 1 parameter did not answer and may not be stored on ZR5"};
}

void TestPageTransfer::endsWithDoneOrCountsTheSilentRows()
{
    QFETCH(QString, op);
    QFETCH(int, pauseAt);
    QFETCH(int, pauseMs);
    QFETCH(QStringList, end);
    m_engine->options().pauseOnceAt = pauseAt;
    m_engine->options().pauseMs = pauseMs;
    TPageTransfer transfer(*m_t->com, m_t->host);
    m_t->host.progress = 5;

    QVERIFY(run(op, transfer));
    transfer.ReportEnd();

    QCOMPARE(m_t->host.lines, end);
    QCOMPARE(m_t->host.progress, 0);
}

void TestPageTransfer::cablePulledStopsAtOnce_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("error");
    QTest::newRow("read table") << "read table"
                                << "page read stopped";
    QTest::newRow("send table") << "send table"
                                << "page send stopped";
    QTest::newRow("read presets") << "read presets"
                                  << "page read stopped";
    QTest::newRow("send presets") << "send presets"
                                  << "page send stopped";
}

void TestPageTransfer::cablePulledStopsAtOnce()
{
    QFETCH(QString, op);
    QFETCH(QString, error);
    // The cable comes out while the window is live before the third row.
    m_t->host.onFlash = [this] {
        if (m_t->host.busyFlashes == 3)
            m_board->setPlugged(false);
    };
    int linkLost = 0;
    TPageTransfer transfer(*m_t->com, m_t->host);
    transfer.SetLinkLostHandler([&] { ++linkLost; });
    const qint64 t0 = m_t->clock.nowMs();

    QVERIFY(!run(op, transfer));

    QCOMPARE(linkLost, 1);
    QCOMPARE(m_t->host.busyFlashes, 3);
    QCOMPARE(m_t->host.lines, QStringList{"##### Error: Connection to ZR5 lost - " + error});
    // One failed exchange, not a reply wait per remaining row.
    QVERIFY(m_t->clock.nowMs() - t0 < 1000);
    // Rows not read keep what they had; never the no-reply value.
    QCOMPARE(m_page.cell(2, 3), QStringLiteral("3"));
    QCOMPARE(m_presets.at(2), 9);
}

void TestPageTransfer::silentBoardStopsThePage_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("error");
    QTest::newRow("read") << "read table"
                          << "page read stopped";
    QTest::newRow("send") << "send table"
                          << "page send stopped";
}

void TestPageTransfer::silentBoardStopsThePage()
{
    QFETCH(QString, op);
    QFETCH(QString, error);
    // The cable still works; the board behind it has gone quiet.
    m_engine->options().fault = BoardOptions::Fault::Silent;
    int linkLost = 0;
    TPageTransfer transfer(*m_t->com, m_t->host);
    transfer.SetLinkLostHandler([&] { ++linkLost; });

    QVERIFY(!run(op, transfer));

    QCOMPARE(linkLost, 0);
    QCOMPARE(transfer.Unanswered(), TPageTransfer::kMaxMissedInRow);
    QCOMPARE(m_t->host.busyFlashes, TPageTransfer::kMaxMissedInRow);
    QCOMPARE(m_t->host.lines,
             QStringList{QStringLiteral("##### Error: No answer from ZR5 to %1 parameters in a "
                                        "row - ")
                             .arg(TPageTransfer::kMaxMissedInRow) +
                         error});
    for (int row = 1; row <= 7; ++row)
        QCOMPARE(m_page.cell(2, row), QString::number(row));
}

void TestPageTransfer::nothingWithoutALink()
{
    TLinkTestAccess::SetConnected(*m_t->link, false);
    TPageTransfer transfer(*m_t->com, m_t->host);
    QVERIFY(!transfer.ReadTable(m_page, "Organ"));
    QVERIFY(!transfer.SendPresets(m_presets));
    QVERIFY(lines().isEmpty());
    QCOMPARE(m_t->host.lines, (QStringList{"##### Error: Not connected to ZR5 - page not read",
                                           "##### Error: Not connected to ZR5 - page not sent"}));
}

void TestPageTransfer::windowIsLiveWhileTheQuestionIsOut_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("rows");
    QTest::newRow("read table") << "read table" << 7;
    QTest::newRow("read presets") << "read presets" << TPresetTable::entryCount;
}

// The window handles its events (the busy flash) and shows the progress of
// the row before while a row's question is on the wire; a live edit made
// then goes out after that row's answer, and no row takes another's value.
void TestPageTransfer::windowIsLiveWhileTheQuestionIsOut()
{
    QFETCH(QString, op);
    QFETCH(int, rows);
    answerEveryRow();
    QList<int> questionsAtFlash, progressAtFlash;
    m_t->host.onFlash = [&] {
        questionsAtFlash << questionsAsked();
        progressAtFlash << m_t->host.progress;
        if (m_t->host.busyFlashes == 2)
            m_t->com->SetParam(440, 9, false);
    };
    TPageTransfer transfer(*m_t->com, m_t->host);

    QVERIFY(run(op, transfer));

    for (int row = 1; row <= rows; ++row) {
        QCOMPARE(questionsAtFlash.at(row - 1), row);
        if (row > 1)
            QCOMPARE(progressAtFlash.at(row - 1), row - 2);
    }
    QCOMPARE(m_t->host.progress, rows - 1);
    QCOMPARE(m_engine->value(440), 9);
    QCOMPARE(transfer.Unanswered(), 0);
    if (op == "read table") {
        for (int row = 1; row <= rows; ++row)
            QCOMPARE(m_page.cell(2, row), QString::number(row + 29));
    } else {
        for (int i = 0; i < rows; ++i)
            QCOMPARE(m_presets.at(i), i % 100);
    }
}

void TestPageTransfer::nextQuestionIsOutWhileTheRowIsStored_data()
{
    windowIsLiveWhileTheQuestionIsOut_data();
}

// A row's value is taken into the page and the board image once the next
// row's question is on the wire; the last row has none to wait for.
void TestPageTransfer::nextQuestionIsOutWhileTheRowIsStored()
{
    QFETCH(QString, op);
    QFETCH(int, rows);
    answerEveryRow();
    TBoardImage image;
    QList<int> questionsAtStore;
    connect(&image, &TBoardImage::Changed, this, [&] { questionsAtStore << questionsAsked(); });
    TPageTransfer transfer(*m_t->com, m_t->host);
    transfer.SetBoardImage(&image);

    QVERIFY(run(op, transfer));

    QCOMPARE(questionsAtStore.size(), rows);
    for (int row = 1; row <= rows; ++row)
        QCOMPARE(questionsAtStore.at(row - 1), qMin(row + 1, rows));
}

void TestPageTransfer::readAsksNothingPastWhereItStops_data()
{
    QTest::addColumn<QString>("op");
    // What happens while the window is live at this busy flash (0: before
    // the read), one flash per row or entry.
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("atFlash");
    // The questions on the wire are the first this many of the page, in its
    // order.
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("finished");
    // The table's third row has no parameter number: its flash is the third.
    QTest::newRow("table, cancel in the first row") << "read table"
                                                    << "cancel" << 1 << 1 << false;
    QTest::newRow("table, cancel in the row before a blank one") << "read table"
                                                                 << "cancel" << 2 << 2 << false;
    QTest::newRow("table, cancel in a blank row") << "read table"
                                                  << "cancel" << 3 << 2 << false;
    QTest::newRow("table, cancel in the last row") << "read table"
                                                   << "cancel" << 7 << 6 << false;
    QTest::newRow("table, closed in a row") << "read table"
                                            << "close" << 4 << 3 << false;
    QTest::newRow("table, closed in a blank row") << "read table"
                                                  << "close" << 3 << 2 << false;
    QTest::newRow("table, cable pulled") << "read table"
                                         << "unplug" << 4 << 3 << false;
    QTest::newRow("table, silent board")
        << "read table"
        << "silent" << 0 << TPageTransfer::kMaxMissedInRow << false;
    QTest::newRow("table, one late answer") << "read table"
                                            << "late" << 0 << 6 << true;
    QTest::newRow("presets, cancel in the first entry") << "read presets"
                                                        << "cancel" << 1 << 1 << false;
    QTest::newRow("presets, cancel in the last entry")
        << "read presets"
        << "cancel" << TPresetTable::entryCount << TPresetTable::entryCount << false;
    QTest::newRow("presets, closed in an entry") << "read presets"
                                                 << "close" << 10 << 10 << false;
    QTest::newRow("presets, silent board")
        << "read presets"
        << "silent" << 0 << TPageTransfer::kMaxMissedInRow << false;
}

// However a read stops, the board has been asked about exactly the rows up
// to that point: no question goes out for a row the read will not take.
void TestPageTransfer::readAsksNothingPastWhereItStops()
{
    QFETCH(QString, op);
    QFETCH(QString, event);
    QFETCH(int, atFlash);
    QFETCH(int, asked);
    QFETCH(bool, finished);
    m_page = table({{"N", "Name", "V"},
                    {"430", "a", "1"},
                    {"431", "b", "2"},
                    {"", "blank", ""},
                    {"433", "d", "4"},
                    {"434", "e", "5"},
                    {"435", "f", "6"},
                    {"436", "g", "7"}});
    const auto happen = [&] {
        if (event == "cancel")
            m_t->host.cancelFlag = 1;
        else if (event == "close")
            TLinkTestAccess::SetConnected(*m_t->link, false);
        else if (event == "unplug")
            m_board->setPlugged(false);
        else if (event == "silent")
            m_engine->options().fault = BoardOptions::Fault::Silent;
        else
            m_engine->options().pauseOnceAt = 433;
    };
    if (atFlash == 0)
        happen();
    m_t->host.onFlash = [&] {
        if (m_t->host.busyFlashes == atFlash)
            happen();
    };

    TPageTransfer transfer(*m_t->com, m_t->host);

    QCOMPARE(run(op, transfer), finished);

    QList<QByteArray> questions;
    if (op == "read table") {
        for (int row = 1; row <= m_page.dataRowCount(); ++row) {
            if (const std::optional<int> parameter = m_page.ParameterNumberOf(row))
                questions << QByteArray::number(*parameter) + '?';
        }
    } else {
        for (int i = 0; i < TPresetTable::entryCount; ++i)
            questions << QByteArray::number(m_presets.parameterOf(i)) + '?';
    }
    QList<QByteArray> expected = questions.first(asked);
    if (op == "read presets")
        expected.prepend("413=0!");
    QCOMPARE(lines(), expected);
}

void TestPageTransfer::foreignRowsAreNeitherAskedNorWritten_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QList<QByteArray>>("wire");
    QTest::newRow("read") << "read table" << QList<QByteArray>{"430?", "431?"};
    QTest::newRow("send") << "send table"
                          << QList<QByteArray>{"wen=1", "430=1!", "wen=1", "431=2!"};
}

// 9999 resets the board; 600 belongs to the rotary page.
void TestPageTransfer::foreignRowsAreNeitherAskedNorWritten()
{
    QFETCH(QString, op);
    QFETCH(QList<QByteArray>, wire);
    answerEveryRow();
    m_page = table({{"N", "Name", "V"},
                    {"430", "a", "1"},
                    {"9999", "reset", "7"},
                    {"600", "horn", "8"},
                    {"431", "b", "2"}});
    TPageCheck::ConfineToPage(m_page, TPageCheck::Page::Organ);
    TPageTransfer transfer(*m_t->com, m_t->host);
    QVERIFY(run(op, transfer));
    QCOMPARE(lines(), wire);
    QCOMPARE(m_page.cell(2, 2), QStringLiteral("7"));
    QCOMPARE(m_page.cell(2, 3), QStringLiteral("8"));
    QCOMPARE(m_t->host.lines.mid(0, 2),
             (QStringList{"##### Warning: Organ table row 2 holds parameter 9999, which is not "
                          "one of this page - skipped",
                          "##### Warning: Organ table row 3 holds parameter 600, which is not "
                          "one of this page - skipped"}));
}

QTEST_GUILESS_MAIN(TestPageTransfer)
#include "tst_pages_transfer.moc"

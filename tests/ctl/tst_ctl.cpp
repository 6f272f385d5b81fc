#include "BoardEngine.h"
#include "FakeClock.h"
#include "SimBoardBackend.h"
#include "TCtlOutput.h"
#include "TCtlProgram.h"
#include "TCtlPrompter.h"
#include "TCtlSignals.h"
#include "TPageTable.h"
#include "TRunLog.h"
#include "TPageTableFile.h"
#include "TestBoard.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

namespace {
// Simulated time that lets a test act between the board's exchanges, as a
// user at the keyboard would: every wait of the line layer passes here.
class HookClock : public FakeClock
{
public:
    void sleepMs(qint64 ms) override
    {
        FakeClock::sleepMs(ms);
        if (onSleep)
            onSleep();
    }
    std::function<void()> onSleep;
};

struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};
} // namespace

class tst_ctl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exitCodes_data();
    void exitCodes();
    void interruptedPageRead_data();
    void interruptedPageRead();
    void jsonOutput_data();
    void jsonOutput();
    void pageReadShowsProgressFiguresAndIsLogged();
    void getThenSendRoundTrip();
    void uploadFillsTheSlot_data();
    void uploadFillsTheSlot();
    void confirmations_data();
    void confirmations();

private:
    // zr5ctl with arguments over board (the test's devices), or over the
    // devices the arguments name.
    Run run(const QStringList& arguments, bool installedDevices = true);
    QString path(const QString& name) const { return m_board->dir.filePath(name); }
    // A file of size bytes that no two positions of 256 share.
    QByteArray writeImage(const QString& name, int size) const;

    std::unique_ptr<TestBoard> m_board;
};

void tst_ctl::init()
{
    m_board = std::make_unique<TestBoard>();
}

void tst_ctl::cleanup()
{
    TCtlSignals::Reset();
    // Before the next board: each installs its clock and device while it lives.
    m_board.reset();
}

Run tst_ctl::run(const QStringList& arguments, bool installedDevices)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    TCtlProgram program(out, err, nullptr, QStringLiteral(ZR5_DATA_DIR));
    if (installedDevices)
        program.UseInstalledDevices();
    Run result;
    result.code = program.Run(QStringList{QStringLiteral("zr5ctl")} + arguments);
    result.out = out.data();
    result.err = err.data();
    return result;
}

QByteArray tst_ctl::writeImage(const QString& name, int size) const
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(i * 7 + i / 256));
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return bytes;
}

void tst_ctl::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    // "", "silent", "packets silent" or "board cancels".
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("code");
    // The file that must (exit 0) or must not (else) exist afterwards.
    QTest::addColumn<QString>("file");

    QTest::newRow("info") << QStringList{"info"} << QString() << 0 << QString();
    QTest::newRow("get") << QStringList{"get", "organ", "-o", "x.csv"} << QString() << 0 << "x.csv";
    QTest::newRow("set") << QStringList{"set", "477=2", "--nv"} << QString() << 0 << QString();
    QTest::newRow("ports") << QStringList{"ports"} << QString() << 0 << QString();
    QTest::newRow("unknown command") << QStringList{"play"} << QString() << 2 << QString();
    QTest::newRow("unknown page") << QStringList{"get", "bass", "-o", "x.csv"} << QString() << 2
                                  << "x.csv";
    QTest::newRow("get without -o") << QStringList{"get", "organ"} << QString() << 2 << QString();
    QTest::newRow("set not a number")
        << QStringList{"set", "477=two"} << QString() << 2 << QString();
    QTest::newRow("another cable named")
        << QStringList{"--port", "FT123456", "info"} << QString() << 4 << QString();
    QTest::newRow("send missing file")
        << QStringList{"send", "organ", "missing.csv"} << QString() << 3 << QString();
    QTest::newRow("get into missing folder")
        << QStringList{"get", "organ", "-o", "no/x.csv"} << QString() << 3 << "no/x.csv";
    QTest::newRow("silent board info") << QStringList{"info"} << "silent" << 4 << QString();
    QTest::newRow("silent board get")
        << QStringList{"get", "upper", "-o", "x.txt"} << "silent" << 4 << "x.txt";
    QTest::newRow("silent board set") << QStringList{"set", "477=2"} << "silent" << 4 << QString();
    QTest::newRow("upload") << QStringList{"upload", "3", "image.dat"} << QString() << 0
                            << QString();
    QTest::newRow("upload into no slot")
        << QStringList{"upload", "9", "image.dat"} << QString() << 2 << QString();
    QTest::newRow("upload missing file")
        << QStringList{"upload", "3", "missing.dat"} << QString() << 3 << QString();
    QTest::newRow("upload, packets unanswered")
        << QStringList{"upload", "3", "image.dat"} << "packets silent" << 4 << QString();
    QTest::newRow("upload, board cancels")
        << QStringList{"upload", "3", "image.dat"} << "board cancels" << 5 << QString();
}

// Every outcome has its code; every failure one line on stderr, and a
// failed get leaves no file behind.
void tst_ctl::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fault);
    QFETCH(int, code);
    QFETCH(QString, file);

    BoardOptions& options = m_board->engine().options();
    if (fault == "silent")
        options.fault = BoardOptions::Fault::Silent;
    else if (fault == "packets silent")
        options.packetFault = BoardOptions::Fault::Silent;
    else if (fault == "board cancels")
        options.canEvery = 1;
    writeImage("image.dat", 1000);
    for (QString& argument : arguments) {
        if (argument.contains(QLatin1Char('.')))
            argument = path(argument);
    }
    const Run result = run(arguments);

    QCOMPARE(result.code, code);
    if (code == 0) {
        QVERIFY(result.err.isEmpty());
    } else {
        QVERIFY2(result.err.startsWith("zr5ctl: "), result.err.constData());
        QCOMPARE(result.err.count('\n'), 1);
        QVERIFY(result.err.endsWith('\n'));
    }
    if (!file.isEmpty())
        QCOMPARE(QFileInfo::exists(path(file)), code == 0);
    // Nothing reaches the board from a command that was refused before it.
    if (code == 2 || code == 3)
        QVERIFY(m_board->sentLines().isEmpty());
}

void tst_ctl::interruptedPageRead_data()
{
    QTest::addColumn<bool>("ctrlC");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("Ctrl-C") << true << 7 << QByteArray("zr5ctl: Cancelled\n");
    QTest::newRow("board falls silent")
        << false << 4 << QByteArray("zr5ctl: The ZR5 board stopped answering\n");
}

// Ctrl-C in the middle of a page read stops it at the next parameter, as the
// window's Cancel does; a board that falls silent stops it too. Neither
// writes a file: half a page would pass for the board's page.
void tst_ctl::interruptedPageRead()
{
    QFETCH(bool, ctrlC);
    QFETCH(int, code);
    QFETCH(QByteArray, reason);
    HookClock clock;
    BoardEngine& engine = m_board->engine();
    bool interrupted = false;
    clock.onSleep = [&] {
        if (interrupted || engine.receivedLines().size() < 40)
            return;
        interrupted = true;
        if (ctrlC)
            std::raise(SIGINT);
        else
            engine.options().fault = BoardOptions::Fault::Silent;
    };

    const Run result = run({"get", "organ", "-o", path("x.csv")});

    QVERIFY(interrupted);
    QCOMPARE(result.code, code);
    QCOMPARE(result.err, reason);
    QVERIFY(!QFileInfo::exists(path("x.csv")));
    // Stopped soon: the page has far more rows than the board saw lines.
    QVERIFY2(engine.receivedLines().size() < 50, QByteArray::number(engine.receivedLines().size()));
}

void tst_ctl::jsonOutput_data()
{
    QTest::addColumn<bool>("simulateOption");
    QTest::addColumn<bool>("silent");
    QTest::newRow("board") << false << false;
    QTest::newRow("--simulate") << true << false;
    QTest::newRow("silent board") << false << true;
}

// With --json every line on stdout is one JSON object: console events, then
// the result with the board's identity or the reason it failed.
void tst_ctl::jsonOutput()
{
    QFETCH(bool, simulateOption);
    QFETCH(bool, silent);
    if (silent)
        m_board->engine().options().fault = BoardOptions::Fault::Silent;

    QStringList arguments{"--json", "info"};
    if (simulateOption)
        arguments.prepend("--simulate");
    const Run result = run(arguments, !simulateOption);

    QCOMPARE(result.code, silent ? 4 : 0);
    const QList<QByteArray> lines = result.out.trimmed().split('\n');
    QVERIFY(lines.size() > 1);
    QJsonObject last;
    int consoleEvents = 0;
    for (const QByteArray& line : lines) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), line.constData());
        last = document.object();
        if (last.value("event") == "console") {
            QVERIFY(last.value("text").isString());
            ++consoleEvents;
        }
    }
    QVERIFY(consoleEvents > 0);
    QCOMPARE(last.value("event").toString(), QString("result"));
    QCOMPARE(last.value("command").toString(), QString("info"));
    QCOMPARE(last.value("exitCode").toInt(), result.code);
    QCOMPARE(last.value("ok").toBool(), !silent);
    if (silent) {
        QVERIFY(!last.value("reason").toString().isEmpty());
        QCOMPARE(result.err.count('\n'), 1);
        return;
    }
    QCOMPARE(last.value("serialNumber").toInt(), 1234);
    QCOMPARE(last.value("firmware").toString(), QString("ZR5 Firmware 3.74"));
    QCOMPARE(last.value("fpgaVersion").toString(), QString("24061201"));
    QCOMPARE(last.value("owner").toString(), QString("Brackwell"));
    QVERIFY(result.err.isEmpty());
}

// The progress events carry their figures, and the run log the console.
void tst_ctl::pageReadShowsProgressFiguresAndIsLogged()
{
    QTemporaryDir logs;
    TRunLog log;
    QVERIFY(log.Open(logs.path(), "zr5ctl", QDateTime::currentDateTime()));
    TRunLog::SetCurrent(&log);
    const Run result = run({"--json", "get", "organ", "-o", "x.csv"});
    TRunLog::SetCurrent(nullptr);
    QCOMPARE(result.code, 0);

    int figures = 0;
    for (const QByteArray& line : result.out.trimmed().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value("event") != "progress" || event.value("position").toInt() <= 0)
            continue;
        const int position = event.value("position").toInt();
        const int maximum = event.value("maximum").toInt();
        const QString text = event.value("text").toString();
        QVERIFY2(text.startsWith(QStringLiteral("%1 % – %2 of %3 rows")
                                     .arg(qMin(position, maximum) * 100 / maximum)
                                     .arg(qMin(position, maximum))
                                     .arg(maximum)),
                 qPrintable(text));
        ++figures;
    }
    QVERIFY(figures > 10);

    QFile file(log.FilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    QVERIFY2(logged.contains(QRegularExpression(
                 R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  Open FTDI device\.\.\.$)",
                 QRegularExpression::MultilineOption)),
             qPrintable(logged));
}

// A page read into a file and sent back gives the board the values it had:
// the file holds the board's values, and the send stores them non-volatile.
void tst_ctl::getThenSendRoundTrip()
{
    BoardEngine& engine = m_board->engine();
    engine.setValue(431, 77, true);
    engine.setValue(430, 2, false);
    const QString file = path("x.csv");

    QCOMPARE(run({"get", "organ", "-o", file}).code, 0);
    TPageTable table(1, 1);
    QVERIFY(TPageTableFile::read(file, table).ok());
    QCOMPARE(table.OrganValueOf(431), 77);
    QCOMPARE(table.OrganValueOf(430), 2);
    // The shipped page's other columns are kept.
    QCOMPARE(table.cell(1, table.RowOfParameter(431)), QString("Generator Leakage"));

    engine.setValue(431, 5, true);
    engine.setValue(430, 0, true);
    const Run sent = run({"send", "organ", file});

    QCOMPARE(sent.code, 0);
    QCOMPARE(engine.value(431), 77);
    QCOMPARE(engine.value(430), 2);
    QVERIFY(engine.isNonVolatile(430));
    QVERIFY(sent.out.contains("Done."));
}

void tst_ctl::uploadFillsTheSlot_data()
{
    QTest::addColumn<int>("slot");
    QTest::newRow("scan core") << 5;
    QTest::newRow("tapering table") << 12;
    QTest::newRow("horn filter") << 15;
}

// Each kind of slot goes through its own flow of the window; the image lands
// in the slot named, and no other.
void tst_ctl::uploadFillsTheSlot()
{
    QFETCH(int, slot);
    const QByteArray image = writeImage("image.dat", 300);

    const Run result = run({"upload", QString::number(slot), path("image.dat")});

    QCOMPARE(result.code, 0);
    const SimDataFlash& flash = m_board->engine().dataFlash();
    QCOMPARE(flash.contents(slot).left(image.size()), image);
    for (const int other : {4, 11, 14})
        QVERIFY(flash.contents(other).isEmpty());
}

void tst_ctl::confirmations_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("--yes") << true << false << QByteArray() << true;
    QTest::newRow("no terminal") << false << false << QByteArray() << false;
    QTest::newRow("typed y") << false << true << QByteArray("y\n") << true;
    QTest::newRow("typed yes") << false << true << QByteArray("Yes\n") << true;
    QTest::newRow("typed n") << false << true << QByteArray("n\n") << false;
    QTest::newRow("just Enter") << false << true << QByteArray("\n") << false;
    QTest::newRow("end of input") << false << true << QByteArray() << false;
}

// A question with Cancel is answered yes only by --yes or by the person at
// the terminal; without a terminal it is refused, never assumed.
void tst_ctl::confirmations()
{
    QFETCH(bool, yes);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, typed);
    QFETCH(bool, confirmed);
    QBuffer out;
    QBuffer question;
    QBuffer input(&typed);
    out.open(QIODevice::WriteOnly);
    question.open(QIODevice::WriteOnly);
    input.open(QIODevice::ReadOnly);
    TCtlOutput output(out, question, false);
    TCtlPrompter prompter(output, yes, terminal ? &input : nullptr, question);

    const Prompter::Answer answer = prompter.MessageBox(
        Prompter::Icon::Warning, "Insert the jumper\nand click OK.", Prompter::Buttons::OkCancel);

    QCOMPARE(answer == Prompter::Answer::Ok, confirmed);
    QCOMPARE(prompter.Refused(), !confirmed);
    QCOMPARE(out.data(), QByteArray("Insert the jumper and click OK.\n"));
    QCOMPARE(question.data().startsWith("Insert the jumper and click OK. [y/N]"), terminal && !yes);
    // A box with only OK asks nothing.
    QCOMPARE(prompter.MessageBox(Prompter::Icon::Information, "Done", Prompter::Buttons::Ok),
             Prompter::Answer::Ok);
}

QTEST_GUILESS_MAIN(tst_ctl)
#include "tst_ctl.moc"

#include "BoardEngine.h"
#include "HookClock.h"
#include "SimBoardBackend.h"
#include "SimFirmwareImage.h"
#include "TAvrdudeProgress.h"
#include "TBackupSet.h"
#include "TCtlHost.h"
#include "TCtlOutput.h"
#include "TCtlProgram.h"
#include "TCtlPrompter.h"
#include "TCtlSignals.h"
#include "TPageTable.h"
#include "TPageTableFile.h"
#include "TPresetFile.h"
#include "TRunLog.h"
#include "TestBoard.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <optional>

namespace {
// A prompter over buffers: what it shows, what it asks, what is typed.
struct PromptRig
{
    PromptRig(bool yes, bool terminal, const QByteArray& typedText)
        : typed(typedText), input(&typed), output(out, question, false),
          prompter(output, yes, terminal ? &input : nullptr, question)
    {
        out.open(QIODevice::WriteOnly);
        question.open(QIODevice::WriteOnly);
        input.open(QIODevice::ReadOnly);
    }

    QByteArray typed;
    QBuffer out;
    QBuffer question;
    QBuffer input;
    TCtlOutput output;
    TCtlPrompter prompter;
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
    void instructionsWaitForTheUser_data();
    void instructionsWaitForTheUser();
    void compareThenSendChanged_data();
    void compareThenSendChanged();
    void sendChangedCountsOnlyAnsweredWrites();
    void backupThenRestore();
    void restoreRefusesASetNamingNoSetting();
    void dspWaitsForTheJumpers_data();
    void dspWaitsForTheJumpers();
    void updateFirmwareKeepsTheSettings_data();
    void updateFirmwareKeepsTheSettings();
    void terminalShowsAProgressBar_data();
    void terminalShowsAProgressBar();
    void toolProgressFiguresOnSimulatedTime();
    void failingToolRunIsShownAndLogged_data();
    void failingToolRunIsShownAndLogged();

private:
    // zr5ctl with arguments over board (the test's devices), or over the
    // devices the arguments name.
    Run run(const QStringList& arguments, bool installedDevices = true, bool progressBar = false);
    QString path(const QString& name) const { return m_board->dir.filePath(name); }
    // A file of size bytes that no two positions of 256 share.
    QByteArray writeImage(const QString& name, int size) const;
    // The files the update commands take, in the test's folder.
    void writeUpdateFiles() const;
    // The board's lines that write a value ("N=V!"), as "N=V".
    QStringList valueWrites() const;

    std::unique_ptr<TestBoard> m_board;
    // The programming tool the test plays; the default one restarts the
    // board into the firmware it has, which then starts from its own
    // values, as a newly flashed one would.
    TAvrUpdate::ToolRunner m_tool;
    // The parameter the new firmware starts with a value of its own.
    static constexpr int kFreshParameter = 430;
};

void tst_ctl::init()
{
    m_board = std::make_unique<TestBoard>();
    m_tool = [this](const QString&, const QString&, const std::function<QString(const QString&)>&) {
        BoardEngine& engine = m_board->engine();
        engine.pressReset(Clock::current().nowMs() * 1000);
        engine.setValue(kFreshParameter, 0, true);
        TToolResult result;
        result.ending = TToolResult::Ending::Exited;
        result.exitCode = 0;
        return result;
    };
}

void tst_ctl::cleanup()
{
    TCtlSignals::Reset();
    // Before the next board: each installs its clock and device while it lives.
    m_board.reset();
}

Run tst_ctl::run(const QStringList& arguments, bool installedDevices, bool progressBar)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    TCtlProgram program(out, err, nullptr, QStringLiteral(ZR5_DATA_DIR));
    if (installedDevices)
        program.UseInstalledDevices();
    program.SetToolRunner(m_tool);
    program.SetProgressBar(progressBar);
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

void tst_ctl::writeUpdateFiles() const
{
    // The simulated board takes its FPGA version from the image.
    QFile fpga(path("fpga_24070101.bit"));
    if (!fpga.open(QIODevice::WriteOnly) || fpga.write("FPGA#24070101" + QByteArray(700, 'x')) < 0)
        qFatal("cannot write %s", qPrintable(fpga.fileName()));
    writeImage("dsp_rev.bin", 512);
    QString error;
    if (!SimFirmwareImage::writePair(path("zr5.hex"), "ZR5 Firmware 3.81", {}, &error) ||
        !SimFirmwareImage::writePair(path("lonely.hex"), "ZR5 Firmware 3.81", {}, &error) ||
        !QFile::remove(path("lonely.eep")))
        qFatal("cannot write the firmware files: %s", qPrintable(error));
    // Page files that cannot be taken whole, and one with an empty row that
    // can.
    const QPair<const char*, QByteArray> pageFiles[] = {
        {"bad_value.csv", "Number,Name,Value\n600,\"Cab1 Horn Slow Speed\",fast\n"},
        {"no_rows.csv", "garbage\n"},
        {"short_presets.txt", "Preset0_Drawbar16=8\n"},
        {"organ_row.csv", "Number,Name,Value\n430,\"Organ Model\",0\n"},
        {"too_high.csv", "Number,Name,Value\n600,\"Cab1 Horn Slow Speed\",300\n"},
        {"twice.csv", "Number,Name,Value\n600,a,1\n600,b,2\n"},
        {"blank_rows_only.csv", "Number,Name,Value\n\n\n"},
        {"empty_row.csv", "Number,Name,Value\n600,a,48\n\n601,b,200\n"}};
    for (const auto& [name, text] : pageFiles) {
        QFile file(path(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    QFile notHex(path("text.hex"));
    if (!notHex.open(QIODevice::WriteOnly) || notHex.write("not a hex file\n") < 0)
        qFatal("cannot write %s", qPrintable(notHex.fileName()));
    QFile::copy(path("zr5.eep"), path("text.eep"));
}

QStringList tst_ctl::valueWrites() const
{
    static const QRegularExpression write(QStringLiteral("^(\\d+=-?\\d+)!$"));
    QStringList writes;
    for (const QString& line : m_board->sentLines()) {
        const QRegularExpressionMatch match = write.match(line);
        if (match.hasMatch())
            writes << match.captured(1);
    }
    return writes;
}

void tst_ctl::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    // "", "silent", "packets silent", "board cancels", "dsp fails", "board
    // changed", "tool fails", "serial unanswered", "cable pulled" (during the
    // first identification) or "cable pulled at the second identification".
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
    QTest::newRow("send a value that is no number")
        << QStringList{"send", "rotary", "bad_value.csv"} << QString() << 3 << QString();
    QTest::newRow("send a file without rows")
        << QStringList{"send", "rotary", "no_rows.csv"} << QString() << 3 << QString();
    QTest::newRow("send a preset file missing entries")
        << QStringList{"send", "upper", "short_presets.txt"} << QString() << 3 << QString();
    QTest::newRow("send --changed, a preset file missing entries")
        << QStringList{"send", "lower", "short_presets.txt", "--changed"} << QString() << 3
        << QString();
    QTest::newRow("send an organ row as the rotary page")
        << QStringList{"send", "rotary", "organ_row.csv"} << QString() << 3 << QString();
    QTest::newRow("send a value above its range")
        << QStringList{"send", "rotary", "too_high.csv"} << QString() << 3 << QString();
    QTest::newRow("send a parameter twice")
        << QStringList{"send", "rotary", "twice.csv"} << QString() << 3 << QString();
    QTest::newRow("send --changed, only empty rows")
        << QStringList{"send", "rotary", "blank_rows_only.csv", "--changed"} << QString() << 3
        << QString();
    QTest::newRow("send a file with an empty row")
        << QStringList{"send", "rotary", "empty_row.csv"} << QString() << 0 << QString();
    QTest::newRow("compare a value that is no number")
        << QStringList{"compare", "rotary", "bad_value.csv"} << QString() << 3 << QString();
    QTest::newRow("get into missing folder")
        << QStringList{"get", "organ", "-o", "no/x.csv"} << QString() << 3 << "no/x.csv";
    QTest::newRow("get into a folder")
        << QStringList{"get", "organ", "-o", "."} << QString() << 3 << QString();
    QTest::newRow("silent board info") << QStringList{"info"} << "silent" << 4 << QString();
    QTest::newRow("info, serial number unanswered")
        << QStringList{"info"} << "serial unanswered" << 4 << QString();
    QTest::newRow("info, cable pulled part way")
        << QStringList{"info"} << "cable pulled" << 4 << QString();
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
    QTest::newRow("fpga") << QStringList{"fpga", "fpga_24070101.bit"} << QString() << 0
                          << QString();
    QTest::newRow("fpga missing file")
        << QStringList{"fpga", "fpga_1.bit"} << QString() << 3 << QString();
    QTest::newRow("fpga, cable pulled while the updated board is identified")
        << QStringList{"--yes", "fpga", "fpga_24070101.bit"}
        << "cable pulled at the second identification" << 4 << QString();
    QTest::newRow("fpga silent board")
        << QStringList{"fpga", "fpga_24070101.bit"} << "silent" << 4 << QString();
    QTest::newRow("fpga, cable pulled during the identification")
        << QStringList{"--yes", "fpga", "fpga_24070101.bit"} << "cable pulled" << 4 << QString();
    QTest::newRow("dsp") << QStringList{"--yes", "dsp", "dsp_rev.bin"} << QString() << 0
                         << QString();
    QTest::newRow("dsp, copy into the DSP fails")
        << QStringList{"--yes", "dsp", "dsp_rev.bin"} << "dsp fails" << 5 << QString();
    QTest::newRow("dsp, jumpers not confirmed")
        << QStringList{"dsp", "dsp_rev.bin"} << QString() << 7 << QString();
    QTest::newRow("compare differs")
        << QStringList{"compare", "organ", ZR5_DATA_DIR "/zr5_organ_defaults.csv"}
        << "board changed" << 8 << QString();
    QTest::newRow("compare missing file")
        << QStringList{"compare", "organ", "missing.csv"} << QString() << 3 << QString();
    QTest::newRow("compare silent board")
        << QStringList{"compare", "upper", ZR5_DATA_DIR "/zr5_upper_presets.csv"} << "silent" << 4
        << QString();
    QTest::newRow("send --changed")
        << QStringList{"send", "organ", ZR5_DATA_DIR "/zr5_organ_defaults.csv", "--changed"}
        << "board changed" << 0 << QString();
    QTest::newRow("--changed without send")
        << QStringList{"get", "organ", "-o", "x.csv", "--changed"} << QString() << 2 << "x.csv";
    QTest::newRow("backup") << QStringList{"backup", "sets.d"} << QString() << 0 << QString();
    QTest::newRow("backup silent board")
        << QStringList{"backup", "sets.d"} << "silent" << 4 << "sets.d";
    QTest::newRow("restore without a set")
        << QStringList{"restore", "missing.d"} << QString() << 3 << QString();
    QTest::newRow("update-firmware")
        << QStringList{"update-firmware", "zr5.hex", "--backup-dir", "sets.d"} << QString() << 0
        << "sets.d";
    QTest::newRow("update-firmware without .eep")
        << QStringList{"update-firmware", "lonely.hex"} << QString() << 3 << QString();
    QTest::newRow("update-firmware not a hex file")
        << QStringList{"update-firmware", "text.hex"} << QString() << 3 << QString();
    QTest::newRow("update-firmware, tool fails")
        << QStringList{"update-firmware", "zr5.hex", "--backup-dir", "sets.d"} << "tool fails" << 6
        << QString();
    QTest::newRow("update-firmware, backup folder is a file")
        << QStringList{"update-firmware", "zr5.hex", "--backup-dir", "image.dat"} << QString() << 3
        << QString();
    QTest::newRow("update-firmware, backup folder inside a file")
        << QStringList{"update-firmware", "zr5.hex", "--backup-dir", "image.dat/sets"} << QString()
        << 3 << QString();
    QTest::newRow("update-firmware, cable pulled during the identification")
        << QStringList{"--yes", "update-firmware", "zr5.hex", "--backup-dir", "sets.d"}
        << "cable pulled" << 4 << "sets.d";
    QTest::newRow("update-firmware, unknown restore")
        << QStringList{"update-firmware", "zr5.hex", "--restore", "bass"} << QString() << 2
        << QString();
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
    std::optional<HookClock> clock;
    if (fault.startsWith("cable pulled")) {
        // The firmware query opens every identification.
        const int identifications = fault == "cable pulled" ? 1 : 2;
        clock.emplace();
        clock->onSleep = [this, identifications] {
            if (m_board->sentLines().count("9998?") >= identifications)
                m_board->board->setPlugged(false);
        };
    }
    if (fault == "silent")
        options.fault = BoardOptions::Fault::Silent;
    else if (fault == "packets silent")
        options.packetFault = BoardOptions::Fault::Silent;
    else if (fault == "board cancels")
        options.canEvery = 1;
    else if (fault == "dsp fails")
        options.dspFails = true;
    else if (fault == "serial unanswered") {
        options.pauseOnceAt = 9952;
        options.pauseMs = 5000;
    } else if (fault == "board changed")
        m_board->engine().setValue(431, 5, true);
    else if (fault == "tool fails")
        m_tool = [](const QString&, const QString&, const std::function<QString(const QString&)>&) {
            TToolResult result;
            result.ending = TToolResult::Ending::Exited;
            result.exitCode = 1;
            return result;
        };
    writeImage("image.dat", 1000);
    writeUpdateFiles();
    arguments << "--avrdude" << QCoreApplication::applicationFilePath();
    for (QString& argument : arguments) {
        if (argument.contains(QLatin1Char('.')) && QFileInfo(argument).isRelative())
            argument = path(argument);
    }
    const Run result = run(arguments);

    QVERIFY2(result.code == code, result.out + result.err);
    if (code == 0) {
        QVERIFY(result.err.isEmpty());
    } else {
        QVERIFY2(result.err.startsWith("zr5ctl: "), result.err.constData());
        QCOMPARE(result.err.count('\n'), 1);
        QVERIFY(result.err.endsWith('\n'));
        // A failure never reads as a finished operation on the way.
        QVERIFY2(!result.out.split('\n').contains("Done."), result.out.constData());
    }
    // No board was identified before: a cable gone is no broken configuration.
    if (fault == "cable pulled")
        QVERIFY2(!result.out.contains("FPGA config corrupted"), result.out.constData());
    // Nothing goes on with a board that is gone, and the reason says so.
    if (fault.startsWith("cable pulled")) {
        QCOMPARE(result.err, QByteArray("zr5ctl: Connection to the ZR5 board lost\n"));
        const qsizetype lost = result.out.indexOf("Connection to ZR5 lost - board info not read");
        QVERIFY2(lost >= 0, result.out.constData());
        for (const char* next : {"Processing", "Transfer File", "Reading"})
            QVERIFY2(!result.out.mid(lost).contains(next), result.out.constData());
    }
    if (!file.isEmpty())
        QCOMPARE(QFileInfo::exists(path(file)), code == 0);
    // Nothing reaches the board from a command that was refused before it.
    if (code == 2 || code == 3)
        QVERIFY(m_board->sentLines().isEmpty());
}

void tst_ctl::interruptedPageRead_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("ctrlC");
    QTest::addColumn<int>("code");
    // The whole of stderr.
    QTest::addColumn<QString>("reason");
    const QStringList get{"get", "organ", "-o", "x.csv"};
    const QStringList backup{"backup", "x.csv"};
    const QStringList sendChanged{"send", "organ", ZR5_DATA_DIR "/zr5_organ_defaults.csv",
                                  "--changed"};
    QTest::newRow("Ctrl-C") << get << true << 7 << "zr5ctl: Cancelled\n";
    QTest::newRow("board falls silent")
        << get << false << 4 << "zr5ctl: The ZR5 board stopped answering\n";
    QTest::newRow("backup, Ctrl-C") << backup << true << 7 << "zr5ctl: Cancelled\n";
    QTest::newRow("backup, board falls silent")
        << backup << false << 4
        << "zr5ctl: No reply from the board for parameter \\d+; no backup set written\n";
    QTest::newRow("send --changed, Ctrl-C while reading")
        << sendChanged << true << 7 << "zr5ctl: Cancelled\n";
}

// Ctrl-C in the middle of a page read stops it at the next parameter, as the
// window's Cancel does; a board that falls silent stops it too. Neither
// writes a file: half a page would pass for the board's page. A backup
// stops the same way and leaves no set; send --changed writes nothing
// before it knows every value of the board.
void tst_ctl::interruptedPageRead()
{
    QFETCH(QStringList, command);
    QFETCH(bool, ctrlC);
    QFETCH(int, code);
    QFETCH(QString, reason);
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
    if (command.contains("x.csv"))
        command.replace(command.indexOf("x.csv"), path("x.csv"));

    const Run result = run(command);

    QVERIFY(interrupted);
    QCOMPARE(result.code, code);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(reason))
                 .match(QString::fromUtf8(result.err))
                 .hasMatch(),
             result.err.constData());
    QVERIFY(!QFileInfo::exists(path("x.csv")));
    QVERIFY(valueWrites().isEmpty());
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
    const Run result = run({"--json", "get", "organ", "-o", path("x.csv")});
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
    PromptRig rig(yes, terminal, typed);
    TCtlPrompter& prompter = rig.prompter;

    const Prompter::Answer answer = prompter.MessageBox(
        Prompter::Icon::Warning, "Insert the jumper\nand click OK.", Prompter::Buttons::OkCancel);

    QCOMPARE(answer == Prompter::Answer::Ok, confirmed);
    QCOMPARE(prompter.Refused(), !confirmed);
    QCOMPARE(rig.out.data(), QByteArray("Insert the jumper and click OK.\n"));
    QCOMPARE(rig.question.data().startsWith("Insert the jumper and click OK. [y/N]"),
             terminal && !yes);
    // A box with only OK asks nothing.
    QCOMPARE(prompter.MessageBox(Prompter::Icon::Information, "Done", Prompter::Buttons::Ok),
             Prompter::Answer::Ok);
}

void tst_ctl::instructionsWaitForTheUser_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("done");
    QTest::newRow("--yes") << true << false << QByteArray() << true;
    QTest::newRow("no terminal") << false << false << QByteArray() << false;
    QTest::newRow("Enter") << false << true << QByteArray("\n") << true;
    QTest::newRow("typed n") << false << true << QByteArray("n\n") << false;
    QTest::newRow("end of input") << false << true << QByteArray() << false;
}

// A box with only OK that asks for work by hand on the board waits for the
// user; not done, it stops the flow as Cancel would. An error box is read
// and passed, whoever is there.
void tst_ctl::instructionsWaitForTheUser()
{
    QFETCH(bool, yes);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, typed);
    QFETCH(bool, done);
    PromptRig rig(yes, terminal, typed);
    TCtlPrompter& prompter = rig.prompter;
    int stops = 0;
    prompter.ConfirmInstructions([&] { ++stops; });

    QCOMPARE(prompter.MessageBox(Prompter::Icon::Error, "Upload failed", Prompter::Buttons::Ok),
             Prompter::Answer::Ok);
    QVERIFY(rig.question.data().isEmpty());
    const Prompter::Answer answer = prompter.MessageBox(
        Prompter::Icon::Information, "Insert JP7/JP8 I2C jumpers", Prompter::Buttons::Ok);

    QCOMPARE(answer == Prompter::Answer::Ok, done);
    QCOMPARE(stops, done ? 0 : 1);
    QCOMPARE(prompter.Refused(), !done);
    QCOMPARE(rig.question.data(),
             terminal ? QByteArray("Insert JP7/JP8 I2C jumpers [Enter when done, n to stop] ")
                      : QByteArray());
}

void tst_ctl::compareThenSendChanged_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("file");
    // Two parameters of the page and their names in the file.
    QTest::addColumn<QList<int>>("parameters");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("organ") << "organ"
                           << "x.csv" << QList<int>{430, 431}
                           << QStringList{"Organ Model", "Generator Leakage"};
    QTest::newRow("upper presets") << "upper"
                                   << "x.txt" << QList<int>{1003, 1000 + 16 * 2 + 9}
                                   << QStringList{"Preset0_Drawbar3", "Preset2_VibKnob"};
}

// compare names each value the board no longer has, with both values; send
// --changed writes exactly those, non-volatile, and the page is then equal.
void tst_ctl::compareThenSendChanged()
{
    QFETCH(QString, page);
    QFETCH(QString, file);
    QFETCH(QList<int>, parameters);
    QFETCH(QStringList, names);
    BoardEngine& engine = m_board->engine();
    QCOMPARE(run({"get", page, "-o", path(file)}).code, 0);
    QList<int> fileValues;
    for (const int parameter : parameters) {
        fileValues << engine.value(parameter);
        engine.setValue(parameter, fileValues.last() + 7, false);
    }

    const Run compared = run({"--json", "compare", page, path(file)});

    QCOMPARE(compared.code, 8);
    const QJsonObject result =
        QJsonDocument::fromJson(compared.out.trimmed().split('\n').last()).object();
    const QJsonArray differences = result.value("differences").toArray();
    QCOMPARE(differences.size(), parameters.size());
    for (int i = 0; i < parameters.size(); ++i) {
        const QJsonObject row = differences.at(i).toObject();
        QCOMPARE(row.value("parameter").toInt(), parameters.at(i));
        QCOMPARE(row.value("file").toInt(), fileValues.at(i));
        QCOMPARE(row.value("board").toInt(), fileValues.at(i) + 7);
        QCOMPARE(row.value("name").toString(), names.at(i));
    }
    QCOMPARE(compared.err, QByteArray("zr5ctl: 2 value(s) differ from the board\n"));

    engine.clearReceived();
    const Run sent = run({"send", page, path(file), "--changed"});

    QCOMPARE(sent.code, 0);
    // A preset page's read selects its preset first, as the window's does.
    QStringList writes = page == "upper" ? QStringList{"413=0"} : QStringList();
    for (int i = 0; i < parameters.size(); ++i)
        writes << QStringLiteral("%1=%2").arg(parameters.at(i)).arg(fileValues.at(i));
    QCOMPARE(valueWrites(), writes);
    for (int i = 0; i < parameters.size(); ++i) {
        QCOMPARE(engine.value(parameters.at(i)), fileValues.at(i));
        QVERIFY(engine.isNonVolatile(parameters.at(i)));
    }
    QVERIFY2(sent.out.contains("Writing 2 changed of "), sent.out.constData());
    QVERIFY(sent.out.contains("2 of 2 changed values written"));
    QCOMPARE(run({"compare", page, path(file)}).code, 0);
}

// send --changed counts only the writes the board answered: a board that
// falls silent after the first one fails the run and says how far it got.
void tst_ctl::sendChangedCountsOnlyAnsweredWrites()
{
    BoardEngine& engine = m_board->engine();
    QCOMPARE(run({"get", "organ", "-o", path("x.csv")}).code, 0);
    const QList<int> parameters{430, 431, 432};
    QList<int> fileValues;
    for (const int parameter : parameters) {
        fileValues << engine.value(parameter);
        engine.setValue(parameter, fileValues.last() + 1, false);
    }
    HookClock clock;
    clock.onSleep = [&] {
        if (!valueWrites().isEmpty())
            engine.options().fault = BoardOptions::Fault::Silent;
    };

    const Run sent = run({"send", "organ", path("x.csv"), "--changed"});

    QCOMPARE(sent.code, 4);
    QCOMPARE(sent.err, QByteArray("zr5ctl: The ZR5 board did not answer every write: 1 of 3 "
                                  "changed values written\n"));
    QCOMPARE(engine.value(parameters.first()), fileValues.first());
    // Fewer misses than stop a page: every changed value was still tried.
    QCOMPARE(valueWrites().size(), parameters.size());
}

// A backup set holds every value of the board; restored, it puts them all
// back non-volatile, and says how many.
void tst_ctl::backupThenRestore()
{
    BoardEngine& engine = m_board->engine();
    const QList<QPair<int, int>> values{
        {431, 77}, {600, 12}, {3005, 44}, {1003, 55}, {1256 + 17, 66}};
    for (const auto& [number, value] : values)
        engine.setValue(number, value, true);

    // A folder named relative to the working directory, as typed in a shell.
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_board->dir.path()));
    const Run backup = run({"--json", "backup", "sets"});
    QVERIFY(QDir::setCurrent(working));

    QCOMPARE(backup.code, 0);
    const QList<TBackupSet::Entry> sets = TBackupSet::List(path("sets"));
    QCOMPARE(sets.size(), 1);
    const QJsonObject result =
        QJsonDocument::fromJson(backup.out.trimmed().split('\n').last()).object();
    QCOMPARE(result.value("folder").toString(), QFileInfo(sets.first().folder).absoluteFilePath());
    const int total = result.value("total").toInt();
    QVERIFY(total > 500);
    QCOMPARE(result.value("values").toInt(), total);

    for (const auto& [number, value] : values)
        engine.setValue(number, value + 1, false);
    const Run restored = run({"restore", path("sets")});

    QCOMPARE(restored.code, 0);
    for (const auto& [number, value] : values) {
        QCOMPARE(engine.value(number), value);
        QVERIFY(engine.isNonVolatile(number));
    }
    QVERIFY2(QRegularExpression(QStringLiteral("\\n(\\d+) of \\1 values restored\\n"))
                 .match(QString::fromUtf8(restored.out))
                 .hasMatch(),
             restored.out.constData());
}

// A set edited to name a command (9999 restarts the board) is refused whole
// before the board is even opened.
void tst_ctl::restoreRefusesASetNamingNoSetting()
{
    QCOMPARE(run({"backup", path("sets")}).code, 0);
    QFile organ(QDir(TBackupSet::List(path("sets")).constFirst().folder)
                    .filePath("zr5_organ_defaults.csv"));
    QVERIFY(organ.open(QIODevice::Append));
    organ.write("9999,Reset,0\r\n");
    organ.close();
    m_board->engine().clearReceived();

    const Run restored = run({"restore", path("sets")});

    QCOMPARE(restored.code, 3);
    QVERIFY2(restored.err.contains("parameter 9999 (Organ settings are 1 to 599)"),
             restored.err.constData());
    QVERIFY(m_board->engine().receivedLines().isEmpty());
}

void tst_ctl::dspWaitsForTheJumpers_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("code");
    QTest::newRow("--yes") << true << 0;
    QTest::newRow("no one to set them") << false << 7;
}

// The copy into the DSP needs jumpers set by hand: without --yes or a
// person at the terminal to confirm them, it is never started, though the
// program is in its slot.
void tst_ctl::dspWaitsForTheJumpers()
{
    QFETCH(bool, yes);
    QFETCH(int, code);
    writeUpdateFiles();
    QStringList arguments{"dsp", path("dsp_rev.bin")};
    if (yes)
        arguments << "--yes";

    const Run result = run(arguments);

    QCOMPARE(result.code, code);
    QCOMPARE(m_board->sentLines().contains("SFX=10!"), yes);
    QVERIFY(result.out.contains("Insert JP7/JP8 I2C jumpers"));
    QCOMPARE(result.out.contains("Remove JP7/JP8 I2C jumpers"), yes);
    QFile image(path("dsp_rev.bin"));
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(m_board->engine().dataFlash().contents(10).left(512), image.readAll());
}

void tst_ctl::updateFirmwareKeepsTheSettings_data()
{
    QTest::addColumn<QString>("restore");
    QTest::addColumn<bool>("kept");
    QTest::newRow("everything restored") << "organ,midicc,presets" << true;
    QTest::newRow("nothing restored") << "none" << false;
}

// The board's settings are saved in a backup set before the update, and
// the chosen ones come back once the new firmware runs.
void tst_ctl::updateFirmwareKeepsTheSettings()
{
    QFETCH(QString, restore);
    QFETCH(bool, kept);
    writeUpdateFiles();
    BoardEngine& engine = m_board->engine();
    engine.setValue(kFreshParameter, 3, true);

    const Run result =
        run({"--json", "update-firmware", path("zr5.hex"), "--restore", restore, "--backup-dir",
             path("sets"), "--avrdude", QCoreApplication::applicationFilePath()});

    QCOMPARE(result.code, 0);
    QCOMPARE(engine.value(kFreshParameter), kept ? 3 : 0);
    const QList<TBackupSet::Entry> sets = TBackupSet::List(path("sets"));
    QCOMPARE(sets.size(), 1);
    TBackupSet set;
    QVERIFY(set.Read(sets.first().folder).ok());
    QCOMPARE(set.organ().OrganValueOf(kFreshParameter), 3);
    const QJsonObject last =
        QJsonDocument::fromJson(result.out.trimmed().split('\n').last()).object();
    QCOMPARE(last.value("backupSet").toString(), QFileInfo(sets.first().folder).absoluteFilePath());
}

void tst_ctl::terminalShowsAProgressBar_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("--json") << true;
}

// On a terminal the bar with its figures is redrawn in place on stderr and
// gone at the end; stdout stays plain. --json gets events instead.
void tst_ctl::terminalShowsAProgressBar()
{
    QFETCH(bool, json);
    QStringList arguments{"get", "organ", "-o", path("x.csv")};
    if (json)
        arguments.prepend("--json");

    const Run result = run(arguments, true, true);

    QCOMPARE(result.code, 0);
    QVERIFY(!result.out.contains('\r') && !result.out.contains("\x1b"));
    QCOMPARE(result.out.contains("\"event\":\"progress\""), json);
    if (json) {
        QVERIFY(result.err.isEmpty());
        return;
    }
    const QString err = QString::fromUtf8(result.err);
    QVERIFY2(QRegularExpression(QStringLiteral("\r\x1b\\[K\\[#{12}-{12}\\] 50 % – 64 of 128 rows "
                                               "– [\\d.]+ rows/s – \\d+:\\d\\d left"))
                 .match(err)
                 .hasMatch(),
             qPrintable(err.left(300)));
    QVERIFY(err.endsWith("\r\x1b[K"));
}

// A tool's progress shows what it has done of the memory's bytes, with the
// rate and the time left from the program clock.
void tst_ctl::toolProgressFiguresOnSimulatedTime()
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    TCtlOutput output(out, err, true);
    TCtlHost host(output, false);
    TAvrdudeProgress progress;
    const auto feed = [&](const QByteArray& text) {
        for (const TAvrdudeProgress::Step& step : progress.Feed(text))
            TAvrdudeProgress::Show(step, host);
    };

    feed("avrdude: writing 3000 bytes flash ...\n\nWriting | ");
    m_board->clock.advance(1000);
    feed(QByteArray(25, '#'));

    const QJsonObject last =
        QJsonDocument::fromJson(out.data().trimmed().split('\n').last()).object();
    QCOMPARE(last.value("event").toString(), QString("progress"));
    QCOMPARE(last.value("position").toInt(), 1500);
    QCOMPARE(last.value("maximum").toInt(), 3000);
    QCOMPARE(last.value("text").toString(),
             QString("50 % – 1500 of 3000 bytes – 1.5 kB/s – 0:01 left"));
}

void tst_ctl::failingToolRunIsShownAndLogged_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--tool") << "--tool";
    QTest::newRow("--avrdude") << "--avrdude";
}

// The tool's run: its bars as progress in bytes, its lines on the console,
// its command line and whole output in the run log, and its failure as
// exit code 6 that names the backup set to restore from.
void tst_ctl::failingToolRunIsShownAndLogged()
{
    QFETCH(QString, option);
    writeUpdateFiles();
    const QString tool = path("avrdude");
    QFile script(tool);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "printf 'avrdude: writing 3000 bytes flash ...\\n\\nWriting | ' >&2\n"
                 "printf '##########################' >&2\n"
                 "printf '######################## | 100%% 0.02s\\n\\n' >&2\n"
                 "echo 'avrdude: stk500_recv(): programmer is not responding' >&2\n"
                 "exit 1\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    m_tool = nullptr;
    QTemporaryDir logs;
    TRunLog log;
    QVERIFY(log.Open(logs.path(), "zr5ctl", QDateTime::currentDateTime()));
    TRunLog::SetCurrent(&log);

    const Run result = run(
        {"--json", "update-firmware", path("zr5.hex"), option, tool, "--backup-dir", path("sets")});
    TRunLog::SetCurrent(nullptr);

    QCOMPARE(result.code, 6);
    QVERIFY2(result.err.contains("programmer is not responding") && result.err.contains("sets"),
             result.err.constData());
    bool wholeMemory = false;
    bool barLine = false;
    for (const QByteArray& line : result.out.trimmed().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value("event") == "progress" && event.value("maximum").toInt() == 3000)
            wholeMemory |= event.value("position").toInt() == 3000;
        if (event.value("event") == "console")
            barLine |= event.value("text").toString().startsWith("Writing | ####");
    }
    QVERIFY(wholeMemory);
    QVERIFY(barLine);
    QFile file(log.FilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    QVERIFY2(logged.contains("Running: " + tool + " ") && logged.contains("flash:w:") &&
                 logged.contains("programmer is not responding") &&
                 logged.contains("The tool ended with exit code 1."),
             qPrintable(logged));
}

QTEST_GUILESS_MAIN(tst_ctl)
#include "tst_ctl.moc"

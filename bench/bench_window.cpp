// bench_window: the program's real window against a bare one and against a
// minimal client.
//
// Start-up: the bench runs itself as a child process, once building a bare
// Qt main window of the same size and once the program's windows (as
// zr5remote builds them, with settings in a folder of its own), and takes
// from each the time from main() to the first paint of the main window, the
// whole process's wall time, and its peak memory at that paint. The figures
// are medians of --starts runs, alternating the kinds. A third kind, the
// bare window with one line of text, is shown for reference only: the first
// text any window shows loads the font database, which the empty window
// never does. A fourth, also for reference, lays out the widget kinds of the
// program's first frame with texts of the same amount and none of the
// program's code, so that the toolkit's share of the figures can be told
// from the program's own. A last child keeps the program's window open with no board
// for a few seconds and counts how often the process wakes up and how much
// CPU time it takes meanwhile, also for reference.
//
// Page read: for each modelled latency (zr5-board-sim --wire-timing
// --latency-ms N) it connects the real window to the simulator, reads the
// Organ page with the window's own "Read all" handler (events processed
// between rows as the flow does), and compares the wall time with a minimal
// client on the same simulator; it also gives the process's CPU time as a
// share of the wall time of the window's read. Then, in the same connection,
// a backup read of every page (as a snapshot compare or a firmware update
// takes it) with the window's own host, against the client asking the same
// parameters; a figure without a goal.
//
//   bench_window [--sim PATH] [--latency LIST] [--runs N] [--starts N]
//
// Exit code: 0 when every goal was met, 1 when not, 2 when the measurement
// could not be made.

#include "BenchHost.h"
#include "D2xxLibrary.h"
#include "MinimalClient.h"
#include "SerialPortBackend.h"
#include "SoundPlayer.h"
#include "TAppEnvironment.h"
#include "TBackupSet.h"
#include "TBackupTransfer.h"
#include "TConsole.h"
#include "TForm1.h"
#include "TLink.h"
#include "TPageTable.h"
#include "TPageTableFile.h"
#include "TProgram.h"
#include "TSession.h"
#include "TSimulatorProcess.h"
#include "TTopStrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kStartToBare = 2.0;
constexpr double kMemoryToBare = 1.3;
constexpr double kPageReadToPeer = 1.1;

int fail(const QString& text)
{
    return BenchFailure("bench_window", text);
}

class SilentSound : public SoundPlayer
{
public:
    void Play(const QString&) override {}
};

// Ends the child at the first paint of its window, with the figures on stdout;
// or, to watch it idle, that many seconds later.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const QElapsedTimer& sinceMain, int idleSeconds = 0)
        : m_sinceMain(sinceMain), m_idleSeconds(idleSeconds)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // The window's own paint event opens the pass; its children (the
            // grid, the console, every button) are painted after it, and the
            // first frame is whole only once the pass has returned.
            m_windowPaintMs = double(m_sinceMain.nsecsElapsed()) * 1e-6;
            QTimer::singleShot(0, qApp, [this] { FramePainted(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void FramePainted()
    {
        const double ms = double(m_sinceMain.nsecsElapsed()) * 1e-6;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("first-paint-ms %.3f peak-kib %ld window-paint-ms %.3f\n", ms, usage.ru_maxrss,
                    m_windowPaintMs);
        std::fflush(stdout);
        if (m_idleSeconds > 0)
            // Once whatever follows the first paint has settled.
            QTimer::singleShot(1000, qApp, [this] { WatchIdle(); });
        else
            QCoreApplication::quit();
    }

    // Each time the process sleeps and is woken again is a context switch.
    static double Switches()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_nvcsw + usage.ru_nivcsw);
    }

    void WatchIdle()
    {
        const double switches = Switches();
        const double cpu = processCpuSeconds();
        QTimer::singleShot(m_idleSeconds * 1000, qApp, [this, switches, cpu] {
            std::printf("idle-wakeups-per-s %.1f idle-cpu-percent %.3f\n",
                        (Switches() - switches) / m_idleSeconds,
                        100.0 * (processCpuSeconds() - cpu) / m_idleSeconds);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

    const QElapsedTimer& m_sinceMain;
    const int m_idleSeconds;
    bool m_done = false;
    double m_windowPaintMs = -1;
};

constexpr int kIdleSeconds = 3;

// The parameters a backup read asks for, in its order.
QList<int> backupParameters(const TBackupSet& set)
{
    QList<int> parameters;
    for (const TPageTable* table : {&set.organ(), &set.rotary(), &set.midiCC()}) {
        for (int row = 1; row <= table->dataRowCount(); ++row) {
            if (const std::optional<int> number = table->ParameterNumberOf(row))
                parameters << *number;
        }
    }
    for (const TPresetTable* table : {&set.upperPresets(), &set.lowerPresets()}) {
        for (int i = 0; i < TPresetTable::entryCount; ++i)
            parameters << table->parameterOf(i);
    }
    return parameters;
}

TAppEnvironment benchEnvironment(const QTemporaryDir& dir, Prompter& prompter, SoundPlayer& sound)
{
    TAppEnvironment env;
    env.appPath = TAppEnvironment::WithTrailingSlash(QCoreApplication::applicationDirPath());
    env.settingsFile = dir.filePath(QStringLiteral("settings.ini"));
    env.backupDir = dir.filePath(QStringLiteral("backup"));
    env.prompter = &prompter;
    env.sound = &sound;
    return env;
}

// The widget kinds of the program's first frame, laid out alike and filled
// with text of the same amount, with none of the program's code: what a
// window that shows what the program shows costs the toolkit alone.
void buildLookalike(QMainWindow& window)
{
    for (const char* title : {"File", "Edit", "Actions", "Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    auto* central = new QWidget;
    auto* columns = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    auto* connection = new QHBoxLayout;
    connection->addWidget(new QPushButton(QStringLiteral("Close")));
    connection->addWidget(new QLineEdit(QStringLiteral("PORT1 - /dev/pts/1 on /dev/pts/1")));
    for (const char* name :
         {"Leslie Run", "Leslie Fast", "Rev I", "Rev II", "JackConf", "Split On"})
        connection->addWidget(new QCheckBox(QString::fromLatin1(name)));
    left->addLayout(connection);
    auto* pageButtons = new QHBoxLayout;
    for (const char* name : {"Send Params", "Send Changed Params", "Get Params"})
        pageButtons->addWidget(new QPushButton(QString::fromLatin1(name)));
    pageButtons->addWidget(new QCheckBox(QStringLiteral("Non-volatile Write")));
    left->addLayout(pageButtons);
    auto* tabs = new QTabWidget;
    auto* grid = new QTableWidget(128, 6);
    grid->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Name"),
                                     QStringLiteral("Value"), QStringLiteral("Editor"),
                                     QStringLiteral("Max"), QStringLiteral("Hint")});
    grid->verticalHeader()->hide();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QStringList cells{
            QString::number(400 + row), QStringLiteral("Parameter name %1").arg(row),
            QString::number(row % 128), QStringLiteral("TrackBar"),
            QStringLiteral("127"),      QStringLiteral("Hint text of the row")};
        for (int column = 0; column < cells.size(); ++column)
            grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    tabs->addTab(grid, QStringLiteral("Organ"));
    for (const char* name : {"Rotary (128)", "MIDI Custom CC (128)", "Upper (256)", "Lower (256)",
                             "Advanced", "Factory"})
        tabs->addTab(new QWidget, QString::fromLatin1(name));
    left->addWidget(tabs);
    columns->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* info = new QGroupBox(QStringLiteral("ZR5 Board Info"));
    auto* form = new QFormLayout(info);
    for (const char* name : {"User Name", "Serial #", "FPGA #"})
        form->addRow(QString::fromLatin1(name), new QLineEdit(QStringLiteral("1234")));
    auto* core = new QComboBox;
    core->addItem(QStringLiteral("MIDI input"));
    core->setEnabled(false);
    form->addRow(QStringLiteral("Active Scan Core"), core);
    right->addWidget(info);
    auto* progress = new QHBoxLayout;
    progress->addWidget(new QProgressBar);
    auto* cancel = new QPushButton(QStringLiteral("Cancel Process"));
    QFont bold = cancel->font();
    bold.setBold(true);
    cancel->setFont(bold);
    progress->addWidget(cancel);
    progress->addWidget(new QLabel(QStringLiteral("Busy")));
    right->addLayout(progress);
    auto* update = new QGroupBox(QStringLiteral("ZR5 Firmware and FPGA Update"));
    auto* updateRows = new QVBoxLayout(update);
    updateRows->addWidget(new QPushButton(QStringLiteral("Update FW")));
    updateRows->addWidget(new QPushButton(QStringLiteral("Update FPGA")));
    for (const char* name : {"Organ Defaults", "Midi Custom", "Presets"})
        updateRows->addWidget(new QCheckBox(QString::fromLatin1(name)));
    right->addWidget(update);
    auto* console = new QPlainTextEdit;
    console->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (int line = 0; line < 12; ++line)
        console->appendPlainText(QStringLiteral("Console line %1 with some text").arg(line));
    right->addWidget(console);
    right->addWidget(new QPushButton(QStringLiteral("Finalize")));
    columns->addLayout(right, 2);
    window.setCentralWidget(central);
    window.statusBar()->showMessage(QStringLiteral("Status line"));
}

int child(const QString& kind, const QElapsedTimer& sinceMain, int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool idle = kind == QLatin1String("idle");
    FirstPaint paint(sinceMain, idle ? kIdleSeconds : 0);
    QTemporaryDir dir;
    CountingPrompter prompter;
    SilentSound sound;
    std::unique_ptr<TProgram> program;
    QMainWindow bare;
    // The size the program's window opens with: the window system's buffer
    // for it is part of what any window of that size costs.
    bare.resize(TForm1::kWidth, TForm1::kMinHeight);
    QWidget* window = &bare;
    if (kind == QLatin1String("label"))
        bare.setCentralWidget(new QLabel(QStringLiteral("ZR5.4 Remote"), &bare));
    if (kind == QLatin1String("lookalike"))
        buildLookalike(bare);
    if (kind == QLatin1String("program") || idle) {
        program = std::make_unique<TProgram>(benchEnvironment(dir, prompter, sound));
        window = &program->Form1();
    }
    window->installEventFilter(&paint);
    window->show();
    return QApplication::exec();
}

struct Start
{
    double paintMs = -1;
    double windowPaintMs = -1;
    double processMs = -1;
    double peakKib = -1;
    double idleWakeups = -1;
    double idleCpuPercent = -1;
};

Start startOnce(const QString& kind)
{
    QProcess process;
    QElapsedTimer wall;
    wall.start();
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind});
    if (!process.waitForFinished(30000))
        return {};
    Start start;
    start.processMs = double(wall.nsecsElapsed()) * 1e-6;
    // Names and figures in pairs: "first-paint-ms 31.2 peak-kib 32001 ...".
    const QList<QByteArray> words = process.readAllStandardOutput().simplified().split(' ');
    QHash<QByteArray, double> figures;
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        figures.insert(words.at(i), words.at(i + 1).toDouble());
    start.paintMs = figures.value("first-paint-ms", -1);
    start.windowPaintMs = figures.value("window-paint-ms", -1);
    start.peakKib = figures.value("peak-kib", -1);
    start.idleWakeups = figures.value("idle-wakeups-per-s", -1);
    start.idleCpuPercent = figures.value("idle-cpu-percent", -1);
    return start;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Figures are comparable only on one platform; a display is not needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]), sinceMain, argc, argv);

    QApplication app(argc, argv);
    QString simPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zr5-board-sim"));
    QList<int> latencies{0, 1, 16};
    int runs = 3;
    int starts = 5;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--sim") && hasValue) {
            simPath = args.at(++i);
        } else if (a == QLatin1String("--latency") && hasValue) {
            latencies.clear();
            for (const QString& item : args.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts))
                latencies << item.toInt();
        } else if (a == QLatin1String("--runs") && hasValue) {
            runs = qMax(1, args.at(++i).toInt());
        } else if (a == QLatin1String("--starts") && hasValue) {
            starts = qMax(0, args.at(++i).toInt());
        } else {
            std::fprintf(stderr, "usage: bench_window [--sim PATH] [--latency 0,1,16] [--runs N] "
                                 "[--starts N]\n");
            return 2;
        }
    }

    bool ok = true;
    QStringList table;
    if (starts > 0) {
        QList<double> barePaint, bareProcess, bareKib, paint, process, kib, labelPaint, labelKib,
            windowPaint, bareWindowPaint, labelWindowPaint, lookalikePaint, lookalikeKib;
        for (int i = 0; i < starts; ++i) {
            const Start bare = startOnce(QStringLiteral("bare"));
            const Start label = startOnce(QStringLiteral("label"));
            const Start lookalike = startOnce(QStringLiteral("lookalike"));
            const Start program = startOnce(QStringLiteral("program"));
            if (bare.paintMs < 0 || label.paintMs < 0 || lookalike.paintMs < 0 ||
                program.paintMs < 0)
                return fail(QStringLiteral("a child did not paint"));
            lookalikePaint << lookalike.paintMs;
            lookalikeKib << lookalike.peakKib;
            labelPaint << label.paintMs;
            windowPaint << program.windowPaintMs;
            bareWindowPaint << bare.windowPaintMs;
            labelWindowPaint << label.windowPaintMs;
            labelKib << label.peakKib;
            barePaint << bare.paintMs;
            bareProcess << bare.processMs;
            bareKib << bare.peakKib;
            paint << program.paintMs;
            process << program.processMs;
            kib << program.peakKib;
        }
        const double paintRatio = median(paint) / median(barePaint);
        const double memoryRatio = median(kib) / median(bareKib);
        ok = ok && paintRatio <= kStartToBare && memoryRatio <= kMemoryToBare;
        table << QStringLiteral("| Start-up to first paint, offscreen | %1 ms = %2x the bare "
                                "window (%3 ms); whole process %4x | <= %5x | %6 |")
                     .arg(median(paint), 0, 'f', 1)
                     .arg(paintRatio, 0, 'f', 2)
                     .arg(median(barePaint), 0, 'f', 1)
                     .arg(median(process) / median(bareProcess), 0, 'f', 2)
                     .arg(kStartToBare)
                     .arg(paintRatio <= kStartToBare ? "yes" : "NO");
        table << QStringLiteral("| Peak memory at first paint | %1 MiB = %2x the bare window "
                                "(%3 MiB) | <= %4x | %5 |")
                     .arg(median(kib) / 1024, 0, 'f', 1)
                     .arg(memoryRatio, 0, 'f', 2)
                     .arg(median(bareKib) / 1024, 0, 'f', 1)
                     .arg(kMemoryToBare)
                     .arg(memoryRatio <= kMemoryToBare ? "yes" : "NO");
        table << QStringLiteral("| Reference: bare window with one text label | first paint %1 ms "
                                "(the program %2x), peak memory %3 MiB (the program %4x) | - | - |")
                     .arg(median(labelPaint), 0, 'f', 1)
                     .arg(median(paint) / median(labelPaint), 0, 'f', 2)
                     .arg(median(labelKib) / 1024, 0, 'f', 1)
                     .arg(median(kib) / median(labelKib), 0, 'f', 2);
        table << QStringLiteral("| Reference: a window of the same widget kinds and texts, none of "
                                "the program's code | first paint %1 ms = %2x the bare window (the "
                                "program %3x), peak memory %4 MiB = %5x the bare window (the "
                                "program %6x) | - | - |")
                     .arg(median(lookalikePaint), 0, 'f', 1)
                     .arg(median(lookalikePaint) / median(barePaint), 0, 'f', 2)
                     .arg(median(paint) / median(lookalikePaint), 0, 'f', 2)
                     .arg(median(lookalikeKib) / 1024, 0, 'f', 1)
                     .arg(median(lookalikeKib) / median(bareKib), 0, 'f', 2)
                     .arg(median(kib) / median(lookalikeKib), 0, 'f', 2);
        table << QStringLiteral("| Reference: to the window's own paint event, before its "
                                "children are painted | the program %1 ms = %2x the bare "
                                "window (%3 ms), %4x the labelled one (%5 ms) | - | - |")
                     .arg(median(windowPaint), 0, 'f', 1)
                     .arg(median(windowPaint) / median(bareWindowPaint), 0, 'f', 2)
                     .arg(median(bareWindowPaint), 0, 'f', 1)
                     .arg(median(windowPaint) / median(labelWindowPaint), 0, 'f', 2)
                     .arg(median(labelWindowPaint), 0, 'f', 1);
        const Start idle = startOnce(QStringLiteral("idle"));
        if (idle.idleWakeups < 0)
            return fail(QStringLiteral("the idle child did not report"));
        table << QStringLiteral("| Idle with the window open, no board (%1 s) | %2 wake-ups/s, "
                                "CPU %3 % | - | - |")
                     .arg(kIdleSeconds)
                     .arg(idle.idleWakeups, 0, 'f', 1)
                     .arg(idle.idleCpuPercent, 0, 'f', 2);
    }

    TPageTable organ(0, 0);
    if (!TPageTableFile::read(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/zr5_organ_defaults.csv"),
                              organ)
             .ok())
        return fail(QStringLiteral("no zr5_organ_defaults.csv beside the bench"));
    QList<int> parameters;
    for (int row = 1; row <= organ.dataRowCount(); ++row)
        parameters << organ.CellInt(0, row);

    for (const int latency : latencies) {
        TSimulatorProcess sim(simPath);
        if (!sim.Start({QStringLiteral("--wire-timing"), QStringLiteral("--latency-ms"),
                        QString::number(latency)}))
            return fail(sim.Error());
        D2xxLibrary::instance().clearBackends();
        D2xxLibrary::instance().addBackend(
            std::make_shared<SerialPortBackend>(QStringList{sim.PortPath()}));

        QTemporaryDir dir;
        CountingPrompter prompter;
        SilentSound sound;
        TAppEnvironment env = benchEnvironment(dir, prompter, sound);
        const QString simSerial = QString::fromLatin1(SerialPortBackend::extraPortSerial(0));
        env.chooseDevice = [simSerial](const QList<ConnectionView::DeviceRow>& rows) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows.at(i).serial == simSerial)
                    return int(i);
            }
            return -1;
        };
        TProgram program(env);
        TForm1& form = program.Form1();
        form.show();
        QCoreApplication::processEvents();

        QList<double> window, peer, cpuShare, backupWindow, backupPeer, backupCpuShare;
        for (int run = 0; run < runs; ++run) {
            form.TopStrip()->BtnRescanClick(); // reads the page once, untimed
            if (!program.Session().Link().Connected())
                return fail(QStringLiteral("the window did not connect"));
            const double cpu0 = processCpuSeconds();
            QElapsedTimer wall;
            wall.start();
            form.ReadAllClick();
            const double seconds = double(wall.nsecsElapsed()) * 1e-9;
            cpuShare << 100.0 * (processCpuSeconds() - cpu0) / seconds;
            window << seconds;

            // A backup read of every page, as a snapshot compare or a firmware
            // update takes it, with the window's own host.
            TBackupSet set;
            const double backupCpu0 = processCpuSeconds();
            wall.restart();
            const TBackupTransfer::Result backup =
                TBackupTransfer(program.Session().Com(), form.Console())
                    .ReadBoard(program.Session().Pages(), set);
            const double backupS = double(wall.nsecsElapsed()) * 1e-9;
            if (!backup.ok())
                return fail(QStringLiteral("the backup read did not complete"));
            backupWindow << backupS;
            backupCpuShare << 100.0 * (processCpuSeconds() - backupCpu0) / backupS;
            form.TopStrip()->BtnCloseClick();

            MinimalClient client;
            if (!client.open(sim.PortPath()) || !client.ready())
                return fail(QStringLiteral("the minimal client gets no answer"));
            peer << client.readPage(parameters);
            backupPeer << client.readPage(backupParameters(set));
        }
        const double ratio = median(window) / median(peer);
        const bool met = ratio <= kPageReadToPeer;
        ok = ok && met;
        table << QStringLiteral("| Organ page read in the window, latency %1 ms | %2 s = %3x "
                                "the minimal client (%4 s); CPU %5 % of the wall time | "
                                "<= %6x | %7 |")
                     .arg(latency)
                     .arg(median(window), 0, 'f', 3)
                     .arg(ratio, 0, 'f', 2)
                     .arg(median(peer), 0, 'f', 3)
                     .arg(median(cpuShare), 0, 'f', 1)
                     .arg(kPageReadToPeer)
                     .arg(met ? "yes" : "NO");
        table << QStringLiteral("| Backup read of every page in the window, latency %1 ms | %2 s "
                                "= %3x the minimal client (%4 s); CPU %5 % of the wall time | "
                                "none | - |")
                     .arg(latency)
                     .arg(median(backupWindow), 0, 'f', 3)
                     .arg(median(backupWindow) / median(backupPeer), 0, 'f', 2)
                     .arg(median(backupPeer), 0, 'f', 3)
                     .arg(median(backupCpuShare), 0, 'f', 1);
        sim.Stop();
    }

    std::printf("| Measure | figure | goal | met |\n|---|---|---|---|\n");
    for (const QString& line : table)
        std::printf("%s\n", qPrintable(line));
    std::printf("bench_window: %s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

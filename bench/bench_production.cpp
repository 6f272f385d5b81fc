// bench_production: what a station gains from programming boards side by
// side.
//
// Starts one zr5-board-sim per board (each on its own pseudo-terminal) and
// runs "zr5ctl station" over them with the test programmer as the
// programming tool: first one board, then N boards at once. Prints the wall
// time of each station run and their ratio against the target: N boards in
// at most 1.3 times the time of one.
//
//   bench_production [--boards N] [--fpga-kib N] [-- SIMULATOR-OPTIONS...]
//
// zr5ctl, zr5-board-sim and zr5-test-avrdude are taken from the bench's own
// folder. Exit code: 0 when every board passed and the ratio met the target,
// 1 when not, 2 when the measurement could not be made.

#include "TSimulatorProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
int fail(const QString& why)
{
    std::fprintf(stderr, "bench_production: %s\n", qPrintable(why));
    return 2;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

struct StationRun
{
    qint64 wallMs = 0;
    int passed = 0;
    QString problem;
};

// One station run over the boards simulated on these ports, in a production
// folder of its own.
StationRun runStation(const QString& binDir, const QString& filesDir, const QString& runDir,
                      const QStringList& ports)
{
    StationRun result;
    QString config;
    for (qsizetype i = 0; i < ports.size(); ++i)
        config += QStringLiteral("board%1 %2 %3\n").arg(i + 1).arg(i).arg(ports[i]);
    const QString configPath = QDir(runDir).filePath(QStringLiteral("station.conf"));
    if (!writeFile(configPath, config.toUtf8())) {
        result.problem = QStringLiteral("cannot write %1").arg(configPath);
        return result;
    }
    QProcess station;
    station.setWorkingDirectory(filesDir);
    QElapsedTimer wall;
    wall.start();
    station.start(QDir(binDir).filePath(QStringLiteral("zr5ctl")),
                  {QStringLiteral("station"), QStringLiteral("--json"), QStringLiteral("--yes"),
                   QStringLiteral("--config"), configPath, QStringLiteral("--files"), filesDir,
                   QStringLiteral("--tool"), QDir(filesDir).filePath(QStringLiteral("avrdude")),
                   QStringLiteral("--production-dir"), runDir});
    if (!station.waitForFinished(30 * 60 * 1000)) {
        result.problem =
            QStringLiteral("zr5ctl station did not end: %1").arg(station.errorString());
        return result;
    }
    result.wallMs = wall.elapsed();
    for (const QByteArray& line : station.readAllStandardOutput().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value(QStringLiteral("event")).toString() != QLatin1String("result"))
            continue;
        for (const QJsonValue& board : object.value(QStringLiteral("boards")).toArray())
            result.passed += board.toObject().value(QStringLiteral("result")) == "PASS";
    }
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);

    const QString binDir = QCoreApplication::applicationDirPath();
    int boardCount = 4;
    int fpgaKib = 64;
    QStringList simArgs;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--boards") && hasValue) {
            boardCount = args.at(++i).toInt();
        } else if (a == QLatin1String("--fpga-kib") && hasValue) {
            fpgaKib = args.at(++i).toInt();
        } else if (a == QLatin1String("--")) {
            simArgs = args.mid(i + 1);
            break;
        } else {
            std::fprintf(stderr, "usage: bench_production [--boards N] [--fpga-kib N]"
                                 " [-- SIMULATOR-OPTIONS...]\n");
            return 2;
        }
    }
    if (boardCount < 2 || boardCount > 16)
        return fail(QStringLiteral("--boards must be 2 to 16"));
    if (fpgaKib < 1 || fpgaKib > 4096)
        return fail(QStringLiteral("--fpga-kib must be 1 to 4096"));
    for (const char* name : {"zr5ctl", "zr5-board-sim", "zr5-test-avrdude"}) {
        if (!QFileInfo(QDir(binDir).filePath(QString::fromLatin1(name))).isExecutable())
            return fail(QStringLiteral("no %1 beside the bench (build it: cmake --build build "
                                       "--target %1)")
                            .arg(QString::fromLatin1(name)));
    }

    // The production files as a station keeps them, and the test programmer
    // as its tool.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("cannot make a temporary folder"));
    const QString filesDir = dir.filePath(QStringLiteral("files"));
    QDir().mkpath(filesDir);
    const QDir files(filesDir);
    bool written =
        writeFile(files.filePath(QStringLiteral("fpga_24070101.bit")),
                  QByteArrayLiteral("FPGA#24070101") + randomBytes(fpgaKib * 1024)) &&
        writeFile(files.filePath(QStringLiteral("ZR5mk3_expander_b.hex")), ":00000001FF\n") &&
        writeFile(files.filePath(QStringLiteral("ZR5mk3_expander_b.eep")), ":00000001FF\n") &&
        writeFile(files.filePath(QStringLiteral("avrdude.conf")), "# bench\n");
    for (const char* name : {"zr_midi.dat", "dsp_rev.bin", "taper_levels1.dat", "taper_levels2.dat",
                             "taper_levels3.dat", "taper_levels4.dat", "fir_coeff.dat"})
        written =
            written && writeFile(files.filePath(QString::fromLatin1(name)), randomBytes(4096));
    written = written && QFile::copy(QDir(binDir).filePath(QStringLiteral("zr5-test-avrdude")),
                                     files.filePath(QStringLiteral("avrdude")));
    if (!written)
        return fail(QStringLiteral("cannot write the production files in %1").arg(filesDir));

    std::vector<std::unique_ptr<TSimulatorProcess>> boards;
    QStringList ports;
    for (int i = 0; i < boardCount; ++i) {
        auto sim = std::make_unique<TSimulatorProcess>(
            QDir(binDir).filePath(QStringLiteral("zr5-board-sim")));
        if (!sim->Start(QStringList{QStringLiteral("--serial"), QString::number(1001 + i)} +
                        simArgs))
            return fail(sim->Error());
        ports << sim->PortPath();
        boards.push_back(std::move(sim));
    }

    const QString oneDir = dir.filePath(QStringLiteral("one"));
    const QString allDir = dir.filePath(QStringLiteral("all"));
    QDir().mkpath(oneDir);
    QDir().mkpath(allDir);
    const StationRun one = runStation(binDir, filesDir, oneDir, ports.mid(0, 1));
    if (!one.problem.isEmpty())
        return fail(one.problem);
    std::printf("1 board:  %8.1f s  (%d passed)\n", one.wallMs / 1000.0, one.passed);

    const StationRun all = runStation(binDir, filesDir, allDir, ports);
    if (!all.problem.isEmpty())
        return fail(all.problem);
    std::printf("%d boards: %8.1f s  (%d passed)\n", boardCount, all.wallMs / 1000.0, all.passed);

    const double ratio = one.wallMs > 0 ? double(all.wallMs) / double(one.wallMs) : 0.0;
    const bool met = ratio <= 1.3;
    const bool allPassed = one.passed == 1 && all.passed == boardCount;
    std::printf("ratio:    %8.2f  (target <= 1.30: %s)\n", ratio, met ? "met" : "missed");
    if (!allPassed) {
        // The runs' output and tool logs stay for a look.
        dir.setAutoRemove(false);
        std::printf("not every board passed: see %s\n", qPrintable(dir.path()));
    }
    return met && allPassed ? 0 : 1;
}

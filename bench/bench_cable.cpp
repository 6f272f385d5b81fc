// bench_cable: the program against a minimal client of its own on a modelled
// cable.
//
// For each modelled latency of the cable's converter (zr5-board-sim
// --wire-timing --latency-ms N; 16 ms is the Linux driver's default, 1 ms what
// the program sets on a real cable) it starts the simulator once and measures,
// on that one simulator, alternately:
//  - the block stream of a DataFlash upload: the program's block transfer
//    against the minimal client, and both against the framing limit of
//    128 payload bytes per 133 byte times at 57 600 bit/s (5 543 bytes/s);
//  - a read of the Organ page (one query per row of the shipped table): the
//    program's page read against the minimal client, and both against the
//    wire's round-trip limit (every query and reply byte at line speed, plus
//    the board's reply delay);
//  - a non-volatile send of the same page, the program against the client
//    (a figure without a goal).
//
//   bench_cable [--sim PATH] [--latency LIST] [--kib N] [--runs N]
//
// Each figure is the median of --runs runs. Exit code: 0 when every goal was
// met, 1 when not, 2 when the measurement could not be made.

#include "BenchHost.h"
#include "BenchPort.h"
#include "D2xxLibrary.h"
#include "MinimalClient.h"
#include "TBlockTransfer.h"
#include "TFileBuffer.h"
#include "TLink.h"
#include "TPageTable.h"
#include "TPageTableFile.h"
#include "TPageTransfer.h"
#include "TSimulatorProcess.h"
#include "TZr5Com.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr double kBitsPerByte = 10.0;
constexpr double kBitRate = 57600.0;
constexpr double kFramingLimit = 128.0 * kBitRate / (kBitsPerByte * 133.0);
constexpr double kReplyDelayS = 0.0005; // the simulator's default
constexpr double kUploadToPeer = 0.99;
constexpr double kUploadToLimitAt1Ms = 0.90;
constexpr double kPageReadToPeer = 1.10;

int fail(const QString& text)
{
    return BenchFailure("bench_cable", text);
}

// The program's side: the serial back end, the device list, the link.
class Program
{
public:
    explicit Program(QString pty) : m_pty(std::move(pty)), m_com(m_link, m_quiet) {}
    ~Program() { close(); }

    QString open()
    {
        D2xxLibrary::instance().clearBackends();
        const QString problem = OpenSimulatorPort(m_link, m_pty);
        if (problem.isEmpty() && !SimulatorAnswers(m_com))
            return QStringLiteral("the simulator does not answer 253?");
        return problem;
    }
    void close() { m_link.ReleaseFtdi(); }

    double upload(const QString& imagePath, int slot)
    {
        BenchHost host;
        CountingPrompter prompter;
        TZr5Com com(m_link, host);
        auto buffer = std::make_unique<TFileBuffer>();
        TBlockTransfer(com, host, prompter, *buffer).TransferFile(imagePath, slot);
        com.SendCommand(QStringLiteral("DFS=1!"), 100);
        return prompter.boxes.isEmpty() ? host.streamSeconds() : -1;
    }

    // Non-volatile, as the window sends a page; its waits really wait.
    double sendPage(const TPageTable& table)
    {
        BenchHost host;
        TZr5Com com(m_link, host);
        QElapsedTimer t;
        t.start();
        if (!TPageTransfer(com, host).SendTable(table, QStringLiteral("Organ")))
            return -1;
        return double(t.nsecsElapsed()) * 1e-9;
    }

    double readPage(TPageTable& table)
    {
        QElapsedTimer t;
        t.start();
        if (!TPageTransfer(m_com, m_quiet).ReadTable(table, QStringLiteral("Organ")))
            return -1;
        return double(t.nsecsElapsed()) * 1e-9;
    }

private:
    QString m_pty;
    TLink m_link;
    QuietHost m_quiet;
    TZr5Com m_com;
};

struct Row
{
    int latencyMs;
    double uploadProgram, uploadPeer;
    double readProgram, readPeer, readLimit;
    double sendProgram, sendPeer;
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);

    QString simPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zr5-board-sim"));
    QList<int> latencies{0, 1, 16};
    int kib = 64;
    int runs = 3;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--sim") && hasValue) {
            simPath = args.at(++i);
        } else if (a == QLatin1String("--latency") && hasValue) {
            latencies.clear();
            for (const QString& item : args.at(++i).split(QLatin1Char(',')))
                latencies << item.toInt();
        } else if (a == QLatin1String("--kib") && hasValue) {
            kib = args.at(++i).toInt();
        } else if (a == QLatin1String("--runs") && hasValue) {
            runs = args.at(++i).toInt();
        } else {
            std::fprintf(
                stderr,
                "usage: bench_cable [--sim PATH] [--latency 0,1,16] [--kib N] [--runs N]\n");
            return 2;
        }
    }
    if (kib <= 0 || kib > 4096 || runs <= 0)
        return fail(QStringLiteral("--kib must be 1 to 4096 and --runs positive"));
    if (!QFileInfo(simPath).isExecutable())
        return fail(QStringLiteral("no simulator at %1").arg(simPath));

    TPageTable organ(0, 0);
    const QString organPath = QStringLiteral(ZR5_DATA_DIR "/zr5_organ_defaults.csv");
    if (!TPageTableFile::read(organPath, organ).ok())
        return fail(QStringLiteral("cannot read %1").arg(organPath));
    QList<int> parameters, values;
    for (int row = 1; row <= organ.dataRowCount(); ++row) {
        parameters << organ.CellInt(0, row);
        values << organ.CellInt(TPageTable::valueColumn, row);
    }

    QTemporaryDir dir;
    QByteArray image(qsizetype(kib) * 1024, '\0');
    QRandomGenerator random(20240612);
    for (char& c : image)
        c = char(random.bounded(256));
    const QString imagePath = dir.filePath(QStringLiteral("image.dat"));
    {
        QFile f(imagePath);
        if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size())
            return fail(QStringLiteral("cannot write the image"));
    }

    std::printf("bench_cable: upload of %d KiB, Organ page of %lld queries, median of %d runs\n",
                kib, static_cast<long long>(parameters.size()), runs);
    QList<Row> rows;
    for (const int latency : latencies) {
        TSimulatorProcess sim(simPath);
        if (!sim.Start({QStringLiteral("--wire-timing"), QStringLiteral("--latency-ms"),
                        QString::number(latency), QStringLiteral("--flash-dir"),
                        dir.filePath(QStringLiteral("flash%1").arg(latency))}))
            return fail(sim.Error());
        Program program(sim.PortPath());
        QList<double> upP, upC, rdP, rdC, sdP, sdC;
        double limit = -1;
        for (int run = 0; run < runs; ++run) {
            if (const QString problem = program.open(); !problem.isEmpty())
                return fail(problem);
            upP << program.upload(imagePath, 5);
            rdP << program.readPage(organ);
            sdP << program.sendPage(organ);
            program.close();

            MinimalClient peer;
            if (!peer.open(sim.PortPath()) || !peer.ready())
                return fail(QStringLiteral("the minimal client gets no answer"));
            upC << peer.upload(image, 6);
            const qint64 before = peer.bytesOut() + peer.bytesIn();
            rdC << peer.readPage(parameters);
            limit = double(peer.bytesOut() + peer.bytesIn() - before) * kBitsPerByte / kBitRate +
                    double(parameters.size()) * kReplyDelayS;
            sdC << peer.sendPage(parameters, values);
        }
        rows.append({latency, median(upP), median(upC), median(rdP), median(rdC), limit,
                     median(sdP), median(sdC)});
        const Row& r = rows.last();
        std::printf(
            "  latency %2d ms: upload %.3f s / peer %.3f s, page read %.3f s / peer %.3f s, "
            "page send %.3f s / peer %.3f s\n",
            latency, r.uploadProgram, r.uploadPeer, r.readProgram, r.readPeer, r.sendProgram,
            r.sendPeer);
        sim.Stop();
    }

    const double payload = double((image.size() + 127) / 128 * 128);
    bool ok = true;
    std::printf("\n| Measure | program | minimal client | goal | met |\n|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        const double rate = r.uploadProgram > 0 ? payload / r.uploadProgram : 0;
        const double peerRate = r.uploadPeer > 0 ? payload / r.uploadPeer : 0;
        const double toPeer = peerRate > 0 ? rate / peerRate : 0;
        bool met = toPeer >= kUploadToPeer;
        QString goal = QStringLiteral(">= %1 of the peer").arg(kUploadToPeer);
        if (r.latencyMs == 1) {
            met = met && rate / kFramingLimit >= kUploadToLimitAt1Ms;
            goal += QStringLiteral(", >= %1 of the limit").arg(kUploadToLimitAt1Ms);
        }
        ok = ok && met;
        std::printf("| Upload block stream, latency %d ms | %.0f B/s = %.3f of the limit, %.3f of "
                    "the peer | %.0f B/s = %.3f | %s | %s |\n",
                    r.latencyMs, rate, rate / kFramingLimit, toPeer, peerRate,
                    peerRate / kFramingLimit, qPrintable(goal), met ? "yes" : "NO");
    }
    for (const Row& r : rows) {
        const double toPeer = r.readPeer > 0 ? r.readProgram / r.readPeer : 0;
        const bool met = r.readProgram > 0 && toPeer <= kPageReadToPeer;
        ok = ok && met;
        std::printf("| Organ page read, latency %d ms | %.3f s = %.2f of the round-trip limit, "
                    "%.2fx the peer | %.3f s = %.2f | <= %.1fx the peer | %s |\n",
                    r.latencyMs, r.readProgram, r.readLimit / r.readProgram, toPeer, r.readPeer,
                    r.readLimit / r.readPeer, kPageReadToPeer, met ? "yes" : "NO");
    }
    // No goal is set for the send: each row waits the board's 20 ms between
    // its write enable and its write, on either side.
    for (const Row& r : rows) {
        const double toPeer = r.sendPeer > 0 ? r.sendProgram / r.sendPeer : 0;
        std::printf(
            "| Organ page send, latency %d ms | %.3f s, %.2fx the peer | %.3f s | none (figure "
            "only) | - |\n",
            r.latencyMs, r.sendProgram, toPeer, r.sendPeer);
    }
    std::printf("bench_cable: %s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

#include "TCtlStation.h"

#include "OperationHost.h"
#include "TCtlOptions.h"
#include "TCtlOutput.h"
#include "TProductionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#include <csignal>
#include <memory>

#include <sys/types.h>

namespace {
// How often the station looks at Ctrl-C while its runs go on.
constexpr int kPollMs = 100;

// The result object a run writes last with --json.
QJsonObject ResultOf(const QString& outputFile)
{
    QFile file(outputFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value(QStringLiteral("event")).toString() == QLatin1String("result"))
            result = object;
    }
    return result;
}

QString ErrorsText(const QJsonObject& errors)
{
    QStringList parts;
    for (auto it = errors.constBegin(); it != errors.constEnd(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value().toInt());
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char(';'));
}
} // namespace

TCtlStation::TCtlStation(const TCtlOptions& options, TCtlOutput& output, OperationHost& host)
    : m_options(options), m_output(output), m_host(host)
{
}

bool TCtlStation::ReadBoards(QList<Board>& boards, QString& reason) const
{
    boards.clear();
    if (!m_options.Config().isEmpty()) {
        QFile file(m_options.Config());
        if (!file.open(QIODevice::ReadOnly)) {
            reason = QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        int number = 0;
        for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            ++number;
            const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
            if (line.isEmpty())
                continue;
            const QStringList fields = line.split(blanks);
            if (fields.size() < 2 || fields.size() > 3) {
                reason = QStringLiteral("%1 line %2: NAME PROGRAMMER [PORT] expected")
                             .arg(file.fileName())
                             .arg(number);
                return false;
            }
            boards.append({fields.at(0), fields.at(1), fields.value(2)});
        }
    } else {
        const QStringList& programmers = m_options.Programmers();
        const QStringList& ports = m_options.Ports();
        if (!ports.isEmpty() && ports.size() != programmers.size()) {
            reason = QStringLiteral("station pairs each --programmer with a --port: %1 and %2 "
                                    "given")
                         .arg(programmers.size())
                         .arg(ports.size());
            return false;
        }
        const QString station =
            m_options.Station().isEmpty() ? QSysInfo::machineHostName() : m_options.Station();
        for (int i = 0; i < programmers.size(); ++i)
            boards.append({QStringLiteral("%1-%2").arg(station).arg(i + 1), programmers.at(i),
                           ports.value(i)});
    }
    if (boards.isEmpty()) {
        reason = QStringLiteral("station needs --config FILE or --programmer PORT (once per "
                                "programmer)");
        return false;
    }
    // Two runs on one programmer or one cable would drive it at once.
    QStringList programmers;
    QStringList ports;
    for (const Board& board : boards) {
        const QString programmer = board.programmer.trimmed();
        if (programmers.contains(programmer)) {
            reason =
                QStringLiteral("Programmer %1 is named for more than one board").arg(programmer);
            return false;
        }
        programmers << programmer;
        if (board.port.isEmpty())
            continue;
        if (ports.contains(board.port)) {
            reason = QStringLiteral("Cable %1 is named for more than one board").arg(board.port);
            return false;
        }
        ports << board.port;
    }
    for (const Board& board : boards) {
        if (board.port.isEmpty() && !m_options.Simulate()) {
            reason = QStringLiteral("Board %1 has no cable port (--port, or --simulate)")
                         .arg(board.name);
            return false;
        }
    }
    return true;
}

QStringList TCtlStation::ChildArguments(const Board& board) const
{
    QStringList arguments{QStringLiteral("production"),
                          QStringLiteral("--json"),
                          QStringLiteral("--yes"),
                          QStringLiteral("--programmer"),
                          board.programmer,
                          QStringLiteral("--station"),
                          board.name,
                          QStringLiteral("--firmware"),
                          m_options.Firmware()};
    if (board.port.isEmpty())
        arguments << QStringLiteral("--simulate");
    else
        arguments << QStringLiteral("--port") << board.port;
    const QPair<const char*, QString> passed[] = {
        {"--files", m_options.FilesFolder()},
        {"--production-dir", m_options.ProductionFolder()},
        {"--tool", m_options.Tool()},
    };
    for (const auto& [option, value] : passed) {
        if (!value.isEmpty())
            arguments << QString::fromLatin1(option) << value;
    }
    if (m_options.Verbose())
        arguments << QStringLiteral("--verbose");
    if (m_options.SimulatedTime())
        arguments << QStringLiteral("--simulated-time");
    return arguments;
}

TCtlExitCode TCtlStation::Run(QString& reason, QJsonObject& data)
{
    QList<Board> boards;
    if (!ReadBoards(boards, reason))
        return TCtlExitCode::Usage;
    // Side by side, no run can ask its operator on the one terminal.
    if (!m_options.AssumeYes()) {
        reason = QStringLiteral("station cannot ask each board's jumper questions: set every "
                                "board up, then run it with --yes");
        return TCtlExitCode::Usage;
    }

    // Each run's output in a folder of its own beside the runs' tool logs.
    TProductionLog log(m_options.ProductionFolder().isEmpty() ? TProductionLog::DefaultFolder()
                                                              : m_options.ProductionFolder());
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<std::unique_ptr<QProcess>> processes;
    QStringList outputs;
    QElapsedTimer wall;
    wall.start();
    for (const Board& board : boards) {
        const QString folder = log.NewRunFolder(QStringLiteral("station-") + board.name);
        if (folder.isEmpty()) {
            reason = QStringLiteral("Cannot make a folder in %1").arg(log.Folder());
            return TCtlExitCode::FileError;
        }
        outputs << QDir(folder).filePath(QStringLiteral("zr5ctl.jsonl"));
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(outputs.last());
        process->setStandardErrorFile(QDir(folder).filePath(QStringLiteral("zr5ctl.err")));
        process->start(program, ChildArguments(board));
        m_host.ConsoleLine(
            QStringLiteral("Started %1 on programmer %2").arg(board.name, board.programmer));
        processes.push_back(std::move(process));
    }
    // Ctrl-C at a terminal reaches the runs as well; a station stopped by a
    // script's SIGINT passes it on, so that each run stops at its own safe
    // point rather than being killed in the middle of a write.
    bool passedOn = false;
    for (;;) {
        bool running = false;
        for (auto& process : processes) {
            if (process->state() != QProcess::NotRunning)
                process->waitForFinished(kPollMs);
            running = running || process->state() != QProcess::NotRunning;
        }
        if (!running)
            break;
        if (m_host.CancelRequested() && !passedOn) {
            passedOn = true;
            for (auto& process : processes) {
                if (process->state() != QProcess::NotRunning)
                    ::kill(pid_t(process->processId()), SIGINT);
            }
        }
    }

    QJsonArray rows;
    int failed = 0;
    TCtlExitCode firstFailure = TCtlExitCode::Success;
    m_host.ConsoleLine(QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(QStringLiteral("STATION"), -16)
                           .arg(QStringLiteral("PROGRAMMER"), -12)
                           .arg(QStringLiteral("RESULT"), -6)
                           .arg(QStringLiteral("SERIAL"), -8)
                           .arg(QStringLiteral("SECONDS"), -8)
                           .arg(QStringLiteral("ERRORS")));
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const Board& board = boards.at(int(i));
        QProcess& process = *processes[i];
        const bool started = process.error() != QProcess::FailedToStart;
        const int exitCode = process.exitStatus() == QProcess::NormalExit && started
                                 ? process.exitCode()
                                 : ToInt(TCtlExitCode::ToolFailed);
        const QJsonObject result = ResultOf(outputs.at(int(i)));
        const bool passed = exitCode == 0 && result.value(QStringLiteral("result")) == "PASS";
        if (!passed) {
            ++failed;
            if (firstFailure == TCtlExitCode::Success)
                firstFailure =
                    exitCode == 0 ? TCtlExitCode::ToolFailed : static_cast<TCtlExitCode>(exitCode);
        }
        const QString errors = ErrorsText(result.value(QStringLiteral("errors")).toObject());
        m_host.ConsoleLine(
            QStringLiteral("%1 %2 %3 %4 %5 %6")
                .arg(board.name, -16)
                .arg(board.programmer, -12)
                .arg(passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"), -6)
                .arg(QString::number(result.value(QStringLiteral("serial")).toInt()), -8)
                .arg(QString::number(result.value(QStringLiteral("durationMs")).toDouble() / 1000.0,
                                     'f', 1),
                     -8)
                .arg(passed ? errors : result.value(QStringLiteral("reason")).toString(errors)));
        rows.append(QJsonObject{{QStringLiteral("station"), board.name},
                                {QStringLiteral("programmer"), board.programmer},
                                {QStringLiteral("port"), board.port},
                                {QStringLiteral("result"), passed ? "PASS" : "FAIL"},
                                {QStringLiteral("exitCode"), exitCode},
                                {QStringLiteral("serial"), result.value(QStringLiteral("serial"))},
                                {QStringLiteral("errors"), result.value(QStringLiteral("errors"))},
                                {QStringLiteral("output"), outputs.at(int(i))}});
    }
    data.insert(QStringLiteral("boards"), rows);
    data.insert(QStringLiteral("wallMs"), wall.elapsed());
    data.insert(QStringLiteral("productionLog"), log.CsvPath());
    if (failed == 0)
        return TCtlExitCode::Success;
    reason = QStringLiteral("%1 of %2 board(s) failed").arg(failed).arg(boards.size());
    return firstFailure;
}

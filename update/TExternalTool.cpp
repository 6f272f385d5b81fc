#include "TExternalTool.h"

#include "Clock.h"
#include "OperationHost.h"
#include "Prompter.h"
#include "TAvrdudeProgress.h"
#include "TRunLog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// How long one wait on the tool lasts before the window gets a turn.
constexpr int kWaitSliceMs = 50;
// How long a tool asked to terminate gets before it is killed.
constexpr int kTerminateGraceMs = 2000;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString trimmedRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}
} // namespace

TExternalTool::TExternalTool(OperationHost& host) : m_host(host) {}

TRunLog* TExternalTool::RunLog() const
{
    return m_runLog ? m_runLog : TRunLog::Current();
}

namespace {
// The command line as a shell would take it back, for the log.
QString commandLineText(const QString& program, const QStringList& arguments)
{
    QStringList words;
    for (const QString& word : QStringList{program} + arguments) {
        const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
            return c.isLetterOrNumber() || QStringLiteral("-_./:=,+@%").contains(c);
        });
        words << (plain ? word
                        : QLatin1Char('\'') +
                              QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                              QLatin1Char('\''));
    }
    return words.join(QLatin1Char(' '));
}
} // namespace

bool TExternalTool::ConfirmCancel()
{
    if (!m_prompter)
        return true;
    const Prompter::Answer answer = m_prompter->MessageBox(
        Prompter::Icon::Warning,
        QStringLiteral("Stop the programming tool now?\n"
                       "An interrupted programming run may leave the controller without "
                       "firmware until it is programmed again."),
        Prompter::Buttons::OkCancel);
    if (answer == Prompter::Answer::Ok)
        return true;
    m_host.SetCancelFlag(0);
    return false;
}

// The rules of the Windows C runtime's command-line parser: blanks separate
// arguments outside quotes; 2n backslashes before a quote give n backslashes
// and the quote opens or closes a quoted part; 2n+1 give n and a literal
// quote; two quotes inside a quoted part give one literal quote; other
// backslashes stand for themselves.
QStringList TExternalTool::SplitParameters(const QString& parameters)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    const qsizetype n = parameters.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = parameters.at(i);
        if (!quoted && isBlank(c)) {
            if (inArgument) {
                arguments.append(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype slashes = 0;
            while (i < n && parameters.at(i) == QLatin1Char('\\')) {
                ++slashes;
                ++i;
            }
            if (i < n && parameters.at(i) == QLatin1Char('"')) {
                current.append(QString(slashes / 2, QLatin1Char('\\')));
                if (slashes % 2 == 1) {
                    current.append(QLatin1Char('"'));
                    ++i;
                }
                // An even count leaves the quote to the next round.
            } else {
                current.append(QString(slashes, QLatin1Char('\\')));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < n && parameters.at(i + 1) == QLatin1Char('"')) {
                current.append(QLatin1Char('"'));
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current.append(c);
        ++i;
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString TExternalTool::QuoteInside(const QString& text)
{
    QString out;
    qsizetype slashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++slashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Backslashes before a quote are doubled, and the quote escaped.
            out.append(QString(slashes * 2 + 1, QLatin1Char('\\')));
            out.append(c);
        } else {
            out.append(QString(slashes, QLatin1Char('\\')));
            out.append(c);
        }
        slashes = 0;
    }
    // The closing quote follows: trailing backslashes must not escape it.
    out.append(QString(slashes * 2, QLatin1Char('\\')));
    return out;
}

TExternalTool::Launch TExternalTool::Prepare(const QString& programPath,
                                             const QString& parameters) const
{
    Launch launch;
    const QFileInfo program(programPath);
    launch.workingDirectory = program.absolutePath();
    if (isExecutableFile(programPath))
        launch.program = program.absoluteFilePath();
    else if (!m_fallback.isEmpty() && isExecutableFile(m_fallback))
        launch.program = QFileInfo(m_fallback).absoluteFilePath();

    const QStringList split = SplitParameters(trimmedRight(parameters));
    const QDir work(launch.workingDirectory);
    for (qsizetype i = 0; i < split.size(); ++i) {
        const QString& argument = split.at(i);
        if (argument == QLatin1String("-C") && i + 1 < split.size()) {
            // Without a configuration beside the program the tool's own
            // (system) configuration applies.
            if (work.exists(split.at(i + 1))) {
                launch.arguments << argument << split.at(i + 1);
            }
            ++i;
            continue;
        }
        if (m_portMap && argument == QLatin1String("-P") && i + 1 < split.size()) {
            launch.arguments << argument << m_portMap(split.at(i + 1));
            ++i;
            continue;
        }
        if (m_portMap && argument.startsWith(QLatin1String("-P")) && argument.size() > 2) {
            launch.arguments << QStringLiteral("-P") + m_portMap(argument.mid(2));
            continue;
        }
        launch.arguments << argument;
    }
    return launch;
}

TToolResult TExternalTool::RunExternalTool(const QString& programPath, const QString& parameters,
                                           bool hidden)
{
    TToolResult result;
    const Launch launch = Prepare(programPath, parameters);
    if (launch.program.isEmpty())
        return result;

    TRunLog* log = RunLog();
    if (log)
        log->Write(QStringLiteral("Running: ") + commandLineText(launch.program, launch.arguments));

    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    process.setWorkingDirectory(launch.workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_UNIX
    // Ctrl-C at a terminal goes to the whole foreground group: the tool is
    // kept out of it, so that it is stopped only as the cancel check decides
    // and never half-way through a memory behind the program's back.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    process.start();
    if (!process.waitForStarted()) {
        if (log)
            log->Write(QStringLiteral("The tool could not be started: ") + process.errorString());
        return result;
    }

    QByteArray pending;
    TAvrdudeProgress progress;
    bool progressShown = false;
    const auto passOn = [&](const QString& text) {
        if (hidden) {
            log->Write(text);
            return;
        }
        if (!text.trimmed().isEmpty())
            result.lastLine = text.trimmed();
        m_host.ConsoleLine(text);
    };
    const auto showOutput = [&](bool flush) {
        // Read also when nobody keeps the text: its bars drive the progress.
        const QByteArray chunk = process.readAll();
        for (const TAvrdudeProgress::Step& step : progress.Feed(chunk)) {
            TAvrdudeProgress::Show(step, m_host);
            progressShown = true;
        }
        if (hidden && !log)
            return;
        pending += chunk;
        // A progress bar redraws itself with CR; each stretch counts as a
        // line only once it is finished by LF.
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            const qsizetype lastCr = line.lastIndexOf('\r');
            if (lastCr >= 0)
                line = line.mid(lastCr + 1);
            passOn(QString::fromLocal8Bit(line));
        }
        if (flush && !pending.isEmpty()) {
            passOn(QString::fromLocal8Bit(pending));
            pending.clear();
        }
    };

    const Clock& clock = Clock::current();
    const qint64 deadline = clock.nowMs() + m_timeoutMs;
    std::optional<TToolResult::Ending> endedBy;
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(kWaitSliceMs);
        showOutput(false);
        m_host.FlashBusyLed();
        if (process.state() == QProcess::NotRunning)
            break;
        if (m_host.CancelRequested() && ConfirmCancel())
            endedBy = TToolResult::Ending::Cancelled;
        else if (clock.nowMs() > deadline)
            endedBy = TToolResult::Ending::TimedOut;
        if (endedBy) {
            process.terminate();
            if (!process.waitForFinished(kTerminateGraceMs)) {
                process.kill();
                process.waitForFinished(kTerminateGraceMs);
            }
            break;
        }
    }
    showOutput(true);
    if (progressShown)
        m_host.SetProgress(0);
    if (endedBy) {
        result.ending = *endedBy;
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.ending = TToolResult::Ending::Crashed;
    } else {
        result.ending = TToolResult::Ending::Exited;
        result.exitCode = process.exitCode();
    }
    if (log) {
        switch (result.ending) {
        case TToolResult::Ending::Cancelled:
            log->Write(QStringLiteral("The tool was ended on cancel."));
            break;
        case TToolResult::Ending::TimedOut:
            log->Write(QStringLiteral("The tool was ended after its time limit."));
            break;
        case TToolResult::Ending::Crashed:
            log->Write(QStringLiteral("The tool crashed."));
            break;
        default:
            log->Write(QStringLiteral("The tool ended with exit code %1.").arg(result.exitCode));
            break;
        }
    }
    return result;
}

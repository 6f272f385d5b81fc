#include "TRunLog.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
TRunLog* s_current = nullptr;
}

TRunLog::~TRunLog()
{
    if (s_current == this)
        s_current = nullptr;
}

bool TRunLog::Open(const QString& folder, const QString& program, const QDateTime& startedAt)
{
    m_file.close();
    m_error.clear();
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        m_error =
            QStringLiteral("Cannot create log folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // The stamp first sorts the names by start; the process id keeps two
    // runs started in the same millisecond (parallel stations) apart.
    const QString name =
        QStringLiteral("%1-%2-%3.log")
            .arg(program, startedAt.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
            .arg(QCoreApplication::applicationPid());
    m_file.setFileName(dir.filePath(name));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_error = QStringLiteral("Cannot create log file %1: %2")
                      .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString());
        return false;
    }
    m_startedAt = startedAt;
    m_startMs = Clock::current().nowMs();

    const QStringList logs =
        dir.entryList({program + QStringLiteral("-*.log")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + kKeptLogs < logs.size(); ++i) {
        if (logs.at(i) != name)
            dir.remove(logs.at(i));
    }
    return true;
}

QString TRunLog::Stamp() const
{
    return m_startedAt.addMSecs(Clock::current().nowMs() - m_startMs)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void TRunLog::Write(const QString& text)
{
    if (!m_file.isOpen())
        return;
    const QString stamp = Stamp();
    QByteArray bytes;
    // A line the tool redrew with CR keeps only what was last drawn.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        QString shown = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        const qsizetype lastCr = shown.lastIndexOf(QLatin1Char('\r'));
        if (lastCr >= 0)
            shown = shown.mid(lastCr + 1);
        bytes += (stamp + QStringLiteral("  ") + shown + QLatin1Char('\n')).toUtf8();
    }
    m_file.write(bytes);
}

QString TRunLog::DefaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("zr5remote/logs"));
}

TRunLog* TRunLog::Current()
{
    return s_current;
}

void TRunLog::SetCurrent(TRunLog* log)
{
    s_current = log;
}

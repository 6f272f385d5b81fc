#include "TProductionLog.h"

#include "TRunLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <atomic>

const QString TProductionLog::CsvName = QStringLiteral("production-log.csv");
const QString TProductionLog::JsonName = QStringLiteral("production-log.jsonl");

namespace {
QString ErrorsText(const QMap<QString, int>& errors)
{
    QStringList parts;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return parts.join(QLatin1Char(';'));
}

// A field quoted when it holds what would split the line or the field.
QString CsvField(const QString& text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : text)
        quote = quote || special.contains(c);
    if (!quote)
        return text;
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString Seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 1);
}
} // namespace

TProductionLog::TProductionLog(QString folder) : m_folder(std::move(folder)) {}

QString TProductionLog::DefaultFolder()
{
    const QString chosen = qEnvironmentVariable("ZR5_PRODUCTION_DIR");
    if (!chosen.isEmpty())
        return QDir(chosen).absolutePath();
    // Beside the run logs, which a technician collects with it.
    return QFileInfo(TRunLog::DefaultFolder()).dir().filePath(QStringLiteral("production"));
}

QString TProductionLog::CsvPath() const
{
    return QDir(m_folder).filePath(CsvName);
}

QString TProductionLog::JsonPath() const
{
    return QDir(m_folder).filePath(JsonName);
}

QString TProductionLog::CsvHeader()
{
    return QStringLiteral("time,station,programmer,serial,firmware,fpga,result,errors,duration_s,"
                          "tool_output");
}

QString TProductionLog::CsvLine(const Entry& entry)
{
    const QStringList fields{entry.time.toString(Qt::ISODate),
                             entry.station,
                             entry.programmerPort,
                             QString::number(entry.serialNumber),
                             entry.firmware,
                             entry.fpga,
                             entry.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                             ErrorsText(entry.errors),
                             Seconds(entry.durationMs),
                             entry.toolOutput};
    QStringList quoted;
    for (const QString& field : fields)
        quoted << CsvField(field);
    return quoted.join(QLatin1Char(','));
}

QByteArray TProductionLog::JsonLine(const Entry& entry)
{
    QJsonObject errors;
    for (auto it = entry.errors.cbegin(); it != entry.errors.cend(); ++it)
        errors.insert(it.key(), it.value());
    const QJsonObject object{
        {QStringLiteral("time"), entry.time.toString(Qt::ISODate)},
        {QStringLiteral("station"), entry.station},
        {QStringLiteral("programmer"), entry.programmerPort},
        {QStringLiteral("serial"), entry.serialNumber},
        {QStringLiteral("firmware"), entry.firmware},
        {QStringLiteral("fpga"), entry.fpga},
        {QStringLiteral("result"), entry.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL")},
        {QStringLiteral("errors"), errors},
        {QStringLiteral("durationMs"), entry.durationMs},
        {QStringLiteral("toolOutput"), entry.toolOutput},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool TProductionLog::AppendTo(const QString& path, const QByteArray& header, const QByteArray& line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // One write per line: a reader never sees half of it, even without the lock.
    const QByteArray text = (file.size() == 0 ? header : QByteArray()) + line + '\n';
    if (file.write(text) != text.size() || !file.flush()) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool TProductionLog::Append(const Entry& entry)
{
    m_error.clear();
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("Cannot make the folder %1").arg(m_folder);
        return false;
    }
    QLockFile lock(QDir(m_folder).filePath(QStringLiteral("production-log.lock")));
    if (!lock.tryLock(kLockWaitMs)) {
        m_error = QStringLiteral("The production log %1 stays locked").arg(CsvPath());
        return false;
    }
    bool ok = AppendTo(CsvPath(), CsvHeader().toUtf8() + '\n', CsvLine(entry).toUtf8());
    if (ok && m_json)
        ok = AppendTo(JsonPath(), QByteArray(), JsonLine(entry));
    return ok;
}

QString TProductionLog::NewRunFolder(const QString& station) const
{
    static std::atomic<int> s_runs{0};
    QString safeStation = station;
    for (QChar& c : safeStation) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    const QString name =
        QStringLiteral("%1-%2-%3-%4")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")),
                 safeStation)
            .arg(QCoreApplication::applicationPid())
            .arg(++s_runs);
    const QString path = QDir(m_folder).filePath(QStringLiteral("runs/") + name);
    if (!QDir().mkpath(path))
        return {};
    return path;
}

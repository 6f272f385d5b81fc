#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

// The production log: one line per board programmed, in the window or by
// zr5ctl, appended to "production-log.csv" (and, when asked, as one JSON
// object per line to "production-log.jsonl") in the production folder.
// Several runs on one station append at once: a lock file keeps each line
// whole. Each run also gets a folder of its own there for the tool's output.
class TProductionLog
{
public:
    struct Entry
    {
        QDateTime time; // when the run started
        QString station;
        QString programmerPort;
        qint32 serialNumber = 0;
        QString firmware;
        QString fpga;
        bool passed = false;
        // Counted errors by the name of their kind.
        QMap<QString, int> errors;
        qint64 durationMs = 0;
        // The run's tool output (its log), empty when the tool did not run.
        QString toolOutput;
    };

    static const QString CsvName;
    static const QString JsonName;
    // Waited for before an append gives up: a run in another process holds
    // the lock only for the one write.
    static constexpr int kLockWaitMs = 10000;

    // folder: made when missing.
    explicit TProductionLog(QString folder);

    // $ZR5_PRODUCTION_DIR, else "zr5remote/production" in the user's state
    // folder ($XDG_STATE_HOME, else ~/.local/state).
    static QString DefaultFolder();

    const QString& Folder() const { return m_folder; }
    QString CsvPath() const;
    QString JsonPath() const;
    void SetJson(bool json) { m_json = json; }

    // Appends the entry under the lock; the CSV header goes first into a new
    // file. False, with Error(), when the lock or the file fails.
    bool Append(const Entry& entry);
    QString Error() const { return m_error; }

    // A new folder of its own for one run's files:
    // "runs/<yyyyMMdd-HHmmss-zzz>-<station>-<pid>-<n>". Empty when it cannot
    // be made.
    QString NewRunFolder(const QString& station) const;

    static QString CsvHeader();
    static QString CsvLine(const Entry& entry);
    static QByteArray JsonLine(const Entry& entry);

private:
    bool AppendTo(const QString& path, const QByteArray& header, const QByteArray& line);

    QString m_folder;
    bool m_json = false;
    QString m_error;
};

#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

// The run log: every console line of one run of a program, each with the
// time it was written ("2026-12-12 19:20:01.123  text"), in a file of its
// own in the log folder. A technician sends it in after a failed update or
// production run; the console itself is gone once the window closes.
//
// The time of a line is the start time plus what the program clock counted
// since, so simulated time in tests gives known stamps.
class TRunLog
{
public:
    // Logs kept per program; older ones are deleted when a run starts.
    static constexpr int kKeptLogs = 20;

    TRunLog() = default;
    ~TRunLog();
    TRunLog(const TRunLog&) = delete;
    TRunLog& operator=(const TRunLog&) = delete;

    // Creates "<program>-yyyyMMdd-HHmmss-zzz-<pid>.log" in folder (made when
    // missing) and deletes the oldest logs of that program beyond the kept
    // number, the new one included. False, with Error(), when the file
    // cannot be made; the program then runs without a log.
    bool Open(const QString& folder, const QString& program, const QDateTime& startedAt);

    bool IsOpen() const { return m_file.isOpen(); }
    QString FilePath() const { return m_file.fileName(); }
    QString Error() const { return m_error; }

    // Each line of text (a text with line breaks is several lines) with the
    // time stamp. Written through to the file at once, so a crash or a
    // killed program keeps what came before it.
    void Write(const QString& text);

    // The folder of the logs: "zr5remote/logs" in the user's state folder
    // ($XDG_STATE_HOME, else ~/.local/state).
    static QString DefaultFolder();

    // The log the program's console lines also go to; nullptr when none
    // (tests, or a log that could not be made). The caller keeps ownership.
    static TRunLog* Current();
    static void SetCurrent(TRunLog* log);

private:
    QString Stamp() const;

    QFile m_file;
    QString m_error;
    QDateTime m_startedAt;
    qint64 m_startMs = 0;
};

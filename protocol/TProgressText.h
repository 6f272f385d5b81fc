#pragma once

#include <QString>

// The numbers beside a progress bar: "42 % – 54 of 128 rows – 5.1 kB/s –
// 0:12 left". The rate and the time left come from what was done since the
// start on the program clock, so simulated time gives known figures.
class TProgressText
{
public:
    // A new run of total steps starts now. With bytesPerStep the rate is in
    // bytes, else in steps, per second.
    void Start(int total, const QString& unit, int bytesPerStep = 0);
    int Total() const { return m_total; }

    // The text for done steps at the program clock's now; empty before the
    // first step, as nothing can be said yet.
    QString Text(int done) const;

    static QString Format(int done, int total, qint64 elapsedMs, const QString& unit,
                          int bytesPerStep);
    // "512 B/s", "5.1 kB/s", "1.2 MB/s".
    static QString Rate(double bytesPerSecond);
    // "0:12", "12:05", "1:02:03"; seconds rounded up, so "0:00" only at the end.
    static QString Duration(qint64 ms);

private:
    int m_total = 0;
    QString m_unit;
    int m_bytesPerStep = 0;
    qint64 m_startMs = 0;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class OperationHost;

// Reads the progress bars in avrdude's output as it arrives. Into a pipe the
// tool draws "Writing | " and then one "#" per 2 % as the work goes on, and
// " | 100% 0.52s" at the end; on a terminal it redraws the whole bar after
// each CR ("\rWriting | ####    | 8% 0.12 s"). The line before a bar names
// the memory and, for a write, its size ("avrdude: writing 3000 bytes
// flash ...", older tools "writing flash (3000 bytes):"); a verify reads
// the same memory again.
class TAvrdudeProgress
{
public:
    struct Step
    {
        // "Writing flash", "Reading eeprom", or the bar's own word alone
        // when no memory was named.
        QString label;
        int percent = 0;
        // The size of the memory's data, 0 when not known.
        int bytes = 0;
        // The first step of a new bar.
        bool started = false;

        bool operator==(const Step& other) const
        {
            return label == other.label && percent == other.percent && bytes == other.bytes &&
                   started == other.started;
        }
    };

    // Takes the next piece of output, cut anywhere; the steps it completes,
    // in order, each with a percent the bar had not shown before.
    QList<Step> Feed(const QByteArray& chunk);

    // Shows a step on the host's progress bar: in bytes when the size is
    // known, else in percent.
    static void Show(const Step& step, OperationHost& host);

private:
    void LineEnded();
    void SegmentChanged();

    // The text since the last LF, and since the last CR within it.
    QByteArray m_line;
    QByteArray m_segment;
    bool m_barOpen = false;
    int m_lastPercent = -1;
    QString m_memory;
    QString m_action;
    QMap<QString, int> m_sizes;
    QList<Step> m_steps;
};

#pragma once

#include <QString>

// One pseudo-terminal that a simulated device is served on, raw, with an
// optional symbolic link to it under a fixed name.
//
// A descriptor of the terminal's own (slave) side stays open all the time:
// without it, the last client closing the port would hang the terminal up,
// and a reopening client would find it dead.
class SimPty
{
public:
    SimPty() = default;
    ~SimPty(); // closes the terminal and removes the link

    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    bool open(QString* error);
    // Path of the terminal side that clients open, after open().
    const QString& slavePath() const { return m_slavePath; }
    // The server's side, non-blocking; -1 before open() or after close().
    int master() const { return m_master; }
    // Readable when a client opened or closed the port; -1 when unavailable.
    int notifier() const { return m_notify; }

    // Makes path a symbolic link to the terminal; a symbolic link already
    // there (left by a simulator that was killed) is replaced, anything else
    // is refused.
    bool makeLink(const QString& path, QString* error);
    // Removes the link if it still points to this terminal.
    void removeLink();

    struct ClientEvents
    {
        bool opened = false;
        bool closed = false;
    };
    // What clients did since the last call, after notifier() was readable.
    // A client's close hands the port back (see watchClients()).
    ClientEvents takeClientEvents();

    // Closes both sides as a pulled cable would: the client's next read or
    // write fails.
    void close();

private:
    void watchClients();

    int m_master = -1;
    int m_slave = -1;  // held open, never read
    int m_notify = -1; // inotify on the terminal node, -1 when unavailable
    QString m_slavePath;
    QString m_linkPath;
};

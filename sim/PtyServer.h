#pragma once

#include "SimConverterLatency.h"
#include "SimPty.h"

#include <QByteArray>
#include <QString>

#include <functional>

class BoardEngine;
class SimIspProgrammer;
class SimMidiInput;

// Serves a BoardEngine on a pseudo-terminal, single-threaded: it sleeps in
// ppoll() until the host writes or the next reply byte is due, so an idle
// simulator costs no CPU. An ISP programmer wired to the board's controller
// may be served on a second terminal in the same loop.
class PtyServer
{
public:
    explicit PtyServer(BoardEngine& engine);
    ~PtyServer(); // closes the terminal and removes the link

    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    bool open(QString* error);
    // Path of the terminal side that clients open, after open().
    const QString& slavePath() const { return m_board.slavePath(); }

    // Makes path a symbolic link to the terminal; a symbolic link already
    // there (left by a simulator that was killed) is replaced, anything else
    // is refused.
    bool makeLink(const QString& path, QString* error);
    // Removes the link if it still points to this server's terminal.
    void removeLink();

    void setVerbose(bool verbose) { m_verbose = verbose; }
    // Also waits on the MIDI control channel and reads it as it comes.
    void setMidiInput(SimMidiInput* input) { m_midiInput = input; }
    // Serves the programmer on a terminal of its own, linked from linkPath.
    // Its answers go out at once: the programmer is a USB device of its own,
    // without the board cable's converter.
    bool openIsp(SimIspProgrammer& programmer, const QString& linkPath, QString* error);

    // From here on, SIGTERM, SIGINT and SIGHUP make run() return; they are
    // held back outside its wait so that none is lost in between.
    static void installStopSignals();
    // Serves until a stop signal; returns the exit code.
    int run();

private:
    static qint64 monotonicUs();
    void deliver(qint64 nowUs);
    void readHost();
    void readIsp();
    // Hands every chunk the descriptor has ready to take, until none is left.
    static void readEach(int fd, const std::function<void(const QByteArray&)>& take);
    static void writeAll(int fd, const QByteArray& bytes);
    void clientEvents();
    // The hang-up fault: closes the terminal as a pulled cable would.
    void hangUp();
    void logLines();
    void log(const char* who, const QByteArray& bytes) const;

    BoardEngine& m_engine;
    SimPty m_board;
    SimPty m_isp;
    SimIspProgrammer* m_programmer = nullptr;
    bool m_verbose = false;
    qint64 m_startUs = 0;
    bool m_hangUpDue = false;
    SimMidiInput* m_midiInput = nullptr;
    // Holds the board's bytes as the cable's converter chip would.
    SimConverterLatency m_converter;
};

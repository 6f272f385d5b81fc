#include "PtyServer.h"

#include "BoardEngine.h"
#include "SimIspProgrammer.h"
#include "SimMidiInput.h"
#include "SimSystemError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t s_stop = 0;
sigset_t s_waitMask; // the mask in force while run() waits

void onStopSignal(int)
{
    s_stop = 1;
}

bool stopPending()
{
    sigset_t pending;
    if (::sigpending(&pending) != 0)
        return false;
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

QByteArray printableBytes(const QByteArray& bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (u >= 0x20 && u < 0x7f)
            out += c;
        else
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}
} // namespace

PtyServer::PtyServer(BoardEngine& engine) : m_engine(engine)
{
    m_engine.dataFlash().onHangUp = [this] { m_hangUpDue = true; };
}

PtyServer::~PtyServer() = default;

qint64 PtyServer::monotonicUs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

bool PtyServer::open(QString* error)
{
    return m_board.open(error);
}

bool PtyServer::openIsp(SimIspProgrammer& programmer, const QString& linkPath, QString* error)
{
    if (!m_isp.open(error) || !m_isp.makeLink(linkPath, error))
        return false;
    m_programmer = &programmer;
    return true;
}

bool PtyServer::makeLink(const QString& path, QString* error)
{
    return m_board.makeLink(path, error);
}

void PtyServer::removeLink()
{
    m_board.removeLink();
}

void PtyServer::clientEvents()
{
    const SimPty::ClientEvents board = m_board.takeClientEvents();
    if (board.closed && m_verbose)
        log("port", "closed by a client");
    if (board.opened && m_engine.options().resetOnOpen) {
        m_engine.pressReset(monotonicUs());
        if (m_verbose)
            log("port", "opened by a client: board reset");
    }
    if (m_programmer && m_isp.takeClientEvents().closed) {
        m_programmer->portClosed();
        if (m_verbose)
            log("isp", "closed by a client");
    }
}

void PtyServer::installStopSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigset_t stops;
    sigemptyset(&stops);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(sig, &action, nullptr);
        sigaddset(&stops, sig);
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked except inside ppoll(), so a signal cannot slip in between the
    // check of the stop flag and the wait.
    ::sigprocmask(SIG_BLOCK, &stops, &s_waitMask);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        sigdelset(&s_waitMask, sig);
}

int PtyServer::run()
{
    m_startUs = monotonicUs();
    m_converter = SimConverterLatency(m_engine.options().latencyMs, m_startUs);
    while (!s_stop) {
        deliver(monotonicUs());

        timespec wait{};
        timespec* timeout = nullptr;
        qint64 next = m_engine.nextArrivalUs();
        const qint64 release = m_converter.nextReleaseUs();
        if (release >= 0 && (next < 0 || release < next))
            next = release;
        if (next >= 0) {
            const qint64 us = std::max<qint64>(0, next - monotonicUs());
            wait.tv_sec = static_cast<time_t>(us / 1'000'000);
            wait.tv_nsec = static_cast<long>(us % 1'000'000) * 1000;
            timeout = &wait;
        }
        // A negative descriptor (no inotify, no MIDI channel, no ISP
        // programmer) is passed over.
        const int midi = m_midiInput ? m_midiInput->fd() : -1;
        pollfd fds[5] = {{m_board.master(), POLLIN, 0},
                         {m_board.notifier(), POLLIN, 0},
                         {midi, POLLIN, 0},
                         {m_programmer ? m_isp.master() : -1, POLLIN, 0},
                         {m_programmer ? m_isp.notifier() : -1, POLLIN, 0}};
        const nfds_t count = 5;
        const int r = ::ppoll(fds, count, timeout, &s_waitMask);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "zr5-board-sim: %s\n",
                         qPrintable(simSystemError(QStringLiteral("ppoll"))));
            return 1;
        }
        // ppoll() delivers a signal only when it returns for it; one that
        // comes while input keeps arriving would wait in the pending set.
        if (stopPending())
            break;
        if (fds[0].revents & POLLIN) {
            readHost();
            if (m_hangUpDue) {
                hangUp();
                return 0;
            }
        } else if ((fds[0].revents | fds[3].revents) & (POLLHUP | POLLERR)) {
            // Not expected while the held descriptor lives; do not spin on it.
            const timespec pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
        if (fds[3].revents & POLLIN)
            readIsp();
        if (midi >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
            m_midiInput->readAvailable();
        if ((fds[1].revents | fds[4].revents) & POLLIN)
            clientEvents();
    }
    removeLink();
    m_isp.removeLink();
    return 0;
}

void PtyServer::hangUp()
{
    std::fprintf(stderr, "zr5-board-sim: line cut after packet %d (--hang-up-after-packet)\n",
                 m_engine.dataFlash().packetsReceived());
    m_board.close();
}

void PtyServer::readEach(int fd, const std::function<void(const QByteArray&)>& take)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        take(QByteArray(buffer, n));
    }
}

void PtyServer::readHost()
{
    readEach(m_board.master(),
             [this](const QByteArray& bytes) { m_engine.feed(bytes, monotonicUs()); });
    logLines();
}

void PtyServer::readIsp()
{
    readEach(m_isp.master(), [this](const QByteArray& bytes) {
        if (m_verbose)
            log("host", bytes);
        const QByteArray answers = m_programmer->feed(bytes);
        if (answers.isEmpty())
            return;
        if (m_verbose)
            log("isp", answers);
        writeAll(m_isp.master(), answers);
    });
}

void PtyServer::deliver(qint64 nowUs)
{
    QByteArray bytes;
    if (m_converter.holds()) {
        // Each byte enters the converter at its own time, so that a packet
        // fills (and goes) when its 62nd byte comes, not when we woke.
        for (qint64 at = m_engine.nextArrivalUs(); at >= 0 && at <= nowUs;
             at = m_engine.nextArrivalUs()) {
            const QByteArray arrived = m_engine.take(m_engine.available(at), at);
            if (arrived.isEmpty())
                break;
            m_converter.push(arrived, at);
        }
        bytes = m_converter.take(nowUs);
    } else {
        const qsizetype due = m_engine.available(nowUs);
        if (due > 0)
            bytes = m_engine.take(due, nowUs);
    }
    if (bytes.isEmpty())
        return;
    if (m_verbose)
        log("board", bytes);
    writeAll(m_board.master(), bytes);
}

void PtyServer::writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The terminal's input queue is full: nobody reads the port, and a
        // device's output into an unread line is lost as well.
        break;
    }
}

void PtyServer::logLines()
{
    if (m_verbose) {
        for (const BoardEngine::ReceivedLine& line : m_engine.receivedLines())
            log("host", line.text + '\r');
    }
    // The program may run for days; the engine's record of lines must not grow.
    m_engine.clearReceived();
}

void PtyServer::log(const char* who, const QByteArray& bytes) const
{
    const double seconds = double(monotonicUs() - m_startUs) / 1e6;
    std::fprintf(stderr, "[%10.3f] %-5s %s\n", seconds, who, printableBytes(bytes).constData());
}

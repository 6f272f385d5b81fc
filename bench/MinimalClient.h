#pragma once

// The peer of the benches: the board's protocol spoken over a bare termios
// descriptor, with nothing of the program (no device layer, no window, no
// flows, no parsers). What it achieves on a line is what the line allows;
// the program is measured against it on the same simulator in the same run.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class MinimalClient
{
public:
    MinimalClient() = default;
    ~MinimalClient() { close(); }
    MinimalClient(const MinimalClient&) = delete;
    MinimalClient& operator=(const MinimalClient&) = delete;

    bool open(const QString& path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        termios tio{};
        if (::tcgetattr(m_fd, &tio) != 0)
            return false;
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, B57600);
        ::cfsetospeed(&tio, B57600);
        return ::tcsetattr(m_fd, TCSANOW, &tio) == 0;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Bytes written and read so far, for the wire's own limit.
    qint64 bytesOut() const { return m_out; }
    qint64 bytesIn() const { return m_in; }

    // One line out (the CR added), one reply line back; empty when none came.
    QByteArray exchange(const QByteArray& line, int timeoutMs = 500)
    {
        ::tcflush(m_fd, TCIFLUSH);
        if (!write(line + '\r'))
            return {};
        return readLine(timeoutMs);
    }

    // The same for a line about parameter n: a late reply to an earlier
    // line (or the rest of one cut by the flush) is passed over, as the
    // program passes it over.
    QByteArray exchangeAbout(int n, const QByteArray& line, int timeoutMs = 500)
    {
        const QByteArray name = QByteArray::number(n) + '=';
        QElapsedTimer t;
        t.start();
        QByteArray reply = exchange(line, timeoutMs);
        while (!reply.isEmpty() && !reply.startsWith(name))
            reply = readLine(int(qMax<qint64>(0, timeoutMs - t.elapsed())));
        return reply;
    }

    QByteArray readLine(int timeoutMs)
    {
        QByteArray reply;
        QElapsedTimer t;
        t.start();
        for (;;) {
            const int c = readByte(int(qMax<qint64>(0, timeoutMs - t.elapsed())));
            if (c < 0)
                return {};
            reply.append(char(c));
            if (c == '\r')
                return reply;
        }
    }

    bool ready()
    {
        for (int i = 0; i < 26; ++i) {
            if (exchange("253").contains("253"))
                return true;
        }
        return false;
    }

    // The block stream of one DataFlash slot after its erase and select;
    // the seconds from the first packet to the acknowledged EOT, -1 when a
    // block was not acknowledged.
    double upload(const QByteArray& image, int slot)
    {
        exchange("DFS=0!");
        exchange("DFE 1=" + QByteArray::number(slot) + "!", 2000);
        if (!ready())
            return -1;
        exchange("DFX 1=" + QByteArray::number(slot) + "!", 200);
        const qsizetype blocks = qMax<qsizetype>(1, (image.size() + 127) / 128);
        QElapsedTimer t;
        t.start();
        for (qsizetype k = 0; k < blocks; ++k) {
            QByteArray packet(3, '\0');
            packet[0] = 0x01;
            packet[1] = char(k & 0xff);
            packet[2] = char(0xff - (k & 0xff));
            QByteArray data = image.mid(k * 128, 128);
            data.resize(128, '\0');
            quint8 sum = 0;
            for (const char c : data)
                sum = quint8(sum + quint8(c));
            packet += data;
            packet += char(sum);
            if (!write(packet) || readByte(500) != 0x06)
                return -1;
        }
        if (!write(QByteArray(1, 0x04)) || readByte(500) != 0x06)
            return -1;
        const double seconds = double(t.nsecsElapsed()) * 1e-9;
        exchange("DFS=1!", 100);
        return seconds;
    }

    // One query per parameter; the seconds of all, -1 when one went unanswered.
    double readPage(const QList<int>& parameters)
    {
        QElapsedTimer t;
        t.start();
        for (const int n : parameters) {
            if (exchangeAbout(n, QByteArray::number(n) + '?').isEmpty())
                return -1;
        }
        return double(t.nsecsElapsed()) * 1e-9;
    }

    // One non-volatile write per parameter (write enable, the board's 20 ms,
    // the write, its reply); the seconds of all, -1 when one went unanswered.
    double sendPage(const QList<int>& parameters, const QList<int>& values)
    {
        QElapsedTimer t;
        t.start();
        for (qsizetype i = 0; i < parameters.size(); ++i) {
            if (!write("wen=1\r"))
                return -1;
            ::usleep(20000);
            const QByteArray line =
                QByteArray::number(parameters.at(i)) + '=' + QByteArray::number(values.at(i)) + '!';
            if (exchangeAbout(parameters.at(i), line, 200).isEmpty())
                return -1;
        }
        return double(t.nsecsElapsed()) * 1e-9;
    }

private:
    bool write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
        m_out += bytes.size();
        return true;
    }

    int readByte(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            unsigned char c = 0;
            if (::read(m_fd, &c, 1) == 1) {
                ++m_in;
                return c;
            }
            const qint64 left = timeoutMs - t.elapsed();
            if (left <= 0)
                return -1;
            pollfd p{m_fd, POLLIN, 0};
            ::poll(&p, 1, int(left));
        }
    }

    int m_fd = -1;
    qint64 m_out = 0;
    qint64 m_in = 0;
};

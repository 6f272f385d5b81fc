#include "SimPty.h"

#include "SimSystemError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/inotify.h>
#endif

SimPty::~SimPty()
{
    removeLink();
    for (const int fd : {m_notify, m_slave, m_master}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SimPty::open(QString* error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        *error = simSystemError(QStringLiteral("posix_openpt"));
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = simSystemError(QStringLiteral("grantpt/unlockpt"));
        return false;
    }
    const char* name = ::ptsname(m_master);
    if (!name) {
        *error = simSystemError(QStringLiteral("ptsname"));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0) {
        *error = simSystemError(QStringLiteral("open terminal"));
        return false;
    }
    // Raw before any client comes: a line discipline that echoes or turns CR
    // into LF would answer the host itself or swallow its line ends.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) != 0) {
        *error = simSystemError(QStringLiteral("tcgetattr"));
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B57600);
    ::cfsetospeed(&tio, B57600);
    if (::tcsetattr(m_slave, TCSANOW, &tio) != 0) {
        *error = simSystemError(QStringLiteral("tcsetattr"));
        return false;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    watchClients();
    return true;
}

void SimPty::watchClients()
{
#ifdef __linux__
    // Clients take the port exclusively (TIOCEXCL). One that dies without
    // giving it back would lock every later client out, since the held
    // descriptor keeps the terminal from ever being closed for good; so the
    // port is handed back whenever a client closes it.
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_notify >= 0 && ::inotify_add_watch(m_notify, m_slavePath.toLocal8Bit().constData(),
                                             IN_CLOSE | IN_OPEN) < 0) {
        ::close(m_notify);
        m_notify = -1;
    }
#endif
}

SimPty::ClientEvents SimPty::takeClientEvents()
{
    ClientEvents events;
#ifdef __linux__
    alignas(inotify_event) char buffer[4096];
    ssize_t n = 0;
    while (m_notify >= 0 && (n = ::read(m_notify, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            events.closed = events.closed || (event->mask & IN_CLOSE);
            events.opened = events.opened || (event->mask & IN_OPEN);
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    if (events.closed && m_slave >= 0)
        ::ioctl(m_slave, TIOCNXCL);
#endif
    return events;
}

bool SimPty::makeLink(const QString& path, QString* error)
{
    const QByteArray link = path.toLocal8Bit();
    struct stat st
    {
    };
    if (::lstat(link.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
            return false;
        }
        if (::unlink(link.constData()) != 0) {
            *error = simSystemError(QStringLiteral("remove old link"));
            return false;
        }
    }
    if (::symlink(m_slavePath.toLocal8Bit().constData(), link.constData()) != 0) {
        *error = simSystemError(QStringLiteral("symlink"));
        return false;
    }
    m_linkPath = path;
    return true;
}

void SimPty::removeLink()
{
    if (m_linkPath.isEmpty())
        return;
    const QByteArray link = m_linkPath.toLocal8Bit();
    m_linkPath.clear();
    // A newer simulator may have taken the name over; its link stays.
    char target[4096];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n >= 0 && QByteArray(target, n) == m_slavePath.toLocal8Bit())
        ::unlink(link.constData());
}

void SimPty::close()
{
    for (int* fd : {&m_slave, &m_master}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    removeLink();
}

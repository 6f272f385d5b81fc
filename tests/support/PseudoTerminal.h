#pragma once

#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// A pseudo-terminal: a real tty at slave whose far end (master) the test
// plays; closing master hangs the line up as a pulled cable does. master is
// -1 when none could be opened; the caller closes it.
struct PseudoTerminal
{
    int master = -1;
    QString slave;

    static PseudoTerminal Open()
    {
        PseudoTerminal pty;
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0)
            return pty;
        if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            ::close(master);
            return pty;
        }
        pty.master = master;
        pty.slave = QString::fromLocal8Bit(::ptsname(master));
        return pty;
    }
};

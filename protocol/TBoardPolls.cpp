#include "TBoardPolls.h"

#include "OperationHost.h"
#include "TBoardCommand.h"
#include "TZr5Com.h"

TBoardPolls::TBoardPolls(TZr5Com& com, OperationHost& host) : m_com(com), m_host(host) {}

bool TBoardPolls::ReadinessPoll()
{
    return m_com.QueryParam(TBoardCommand::kReadyPoll)
        .contains(QString::number(TBoardCommand::kReadyPoll));
}

TBoardPolls::WaitEnd TBoardPolls::WaitForBoard()
{
    m_host.WaitMs(500);
    int polls = 0;
    for (;;) {
        m_host.FlashBusyLed();
        const bool answered = ReadinessPoll();
        m_host.WaitMs(250);
        ++polls;
        if (polls > 25) {
            m_host.ReportTimedOut();
            return WaitEnd::TimedOut;
        }
        if (m_host.CancelRequested()) {
            m_host.ReportCancelled();
            return WaitEnd::Cancelled;
        }
        if (answered)
            return WaitEnd::Answered;
    }
}

bool TBoardPolls::BoardAlive()
{
    int answeredAt = 0;
    for (int poll = 1; poll <= 11; ++poll) {
        const bool answered = ReadinessPoll();
        m_host.WaitMs(250);
        if (answered) {
            answeredAt = poll;
            break;
        }
    }
    return answeredAt >= 1 && answeredAt <= 3;
}

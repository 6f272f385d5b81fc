#include "TZr5Com.h"

#include "Clock.h"
#include "EZr5Error.h"
#include "OperationHost.h"
#include "TBoardCommand.h"
#include "TDecimal.h"
#include "TLink.h"
#include "TWin1252Codec.h"

#include <QLocale>

#include <cmath>

const QString TZr5Com::NoReply = QStringLiteral("-9999");

namespace {
constexpr char CR = '\r';

// Sleeps until received bytes wait or the deadline passes. False when the
// device is gone (cable pulled, the other side hung up): nothing can come
// before the deadline, and the caller's lost-link check should run at once
// rather than after the whole wait.
bool AwaitBytes(tftdichip& ftdi, qint64 deadline, bool singleByte)
{
    Clock& clock = Clock::current();
    // The deadline may have passed since the caller looked: a wait for the
    // negative time left, taken as unsigned, would never end.
    const qint64 left = deadline + 1 - clock.nowMs();
    if (left <= 0)
        return true;
    const auto ms = static_cast<quint32>(left);
    if (singleByte ? ftdi.waitForByte(ms) : ftdi.waitForReceive(ms))
        return true;
    quint32 waiting = 0;
    if (!ftdi.connected() || !ftdi.getReceiveQueueStatus(waiting))
        return false;
    // A wait that failed on a live device still must not spin.
    clock.sleepMs(deadline + 1 - clock.nowMs());
    return true;
}

// The parameter number in front of the reply's first "=", if there is one.
std::optional<int> NamedParameter(const QString& reply)
{
    const qsizetype equals = reply.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    bool ok = false;
    const int number = reply.left(equals).trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}
} // namespace

TZr5Com::TZr5Com(TLink& link, OperationHost& host) : m_link(link), m_host(host) {}

bool TZr5Com::Connected() const
{
    return m_link.Connected();
}

void TZr5Com::SetError(TErrorKind kind)
{
    m_errorKind = kind;
    ++m_errorCount;
}

void TZr5Com::ResetErrors()
{
    m_errorKind = TErrorKind::noErr;
    m_errorCount = 0;
}

void TZr5Com::WriteRaw(const QByteArray& bytes)
{
    SettlePending();
    tftdichip* ftdi = m_link.Ftdi();
    if (!ftdi)
        return;
    quint32 written = 0;
    ftdi->write(bytes.constData(), static_cast<quint32>(bytes.size()), written);
}

void TZr5Com::PurgeReceive()
{
    SettlePending();
    if (tftdichip* ftdi = m_link.Ftdi())
        ftdi->purgeQueue(fReceiveQueue);
}

void TZr5Com::SendByte(quint8 byte)
{
    WriteRaw(QByteArray(1, static_cast<char>(byte)));
}

void TZr5Com::SendBytes(const QByteArray& bytes)
{
    WriteRaw(bytes);
}

quint8 TZr5Com::ReadByte()
{
    SettlePending();
    tftdichip* ftdi = m_link.Ftdi();
    if (!ftdi)
        return 0;
    Clock& clock = Clock::current();
    const qint64 deadline = clock.nowMs() + 500;
    for (;;) {
        quint32 waiting = 0;
        if (ftdi->getReceiveQueueStatus(waiting) && waiting > 0) {
            char c = 0;
            quint32 got = 0;
            if (ftdi->read(&c, 1, got) && got == 1)
                return static_cast<quint8>(c);
        }
        if (clock.nowMs() > deadline || !AwaitBytes(*ftdi, deadline, true))
            return 0;
    }
}

bool TZr5Com::DeviceLost() const
{
    tftdichip* ftdi = m_link.Ftdi();
    quint32 waiting = 0;
    return !ftdi || !ftdi->connected() || !ftdi->getReceiveQueueStatus(waiting);
}

QString TZr5Com::ReadReply(int timeoutMs)
{
    SettlePending();
    return ReadReplyUntil(Clock::current().nowMs() + timeoutMs);
}

QString TZr5Com::ReadReplyUntil(qint64 deadline)
{
    tftdichip* ftdi = m_link.Ftdi();
    if (!ftdi)
        return NoReply;
    Clock& clock = Clock::current();
    QByteArray text;
    for (;;) {
        bool gotByte = false;
        quint32 waiting = 0;
        if (ftdi->getReceiveQueueStatus(waiting) && waiting > 0) {
            char c = 0;
            quint32 got = 0;
            if (ftdi->read(&c, 1, got) && got == 1) {
                gotByte = true;
                text.append(c);
                if (c == CR)
                    break;
            }
        }
        if (clock.nowMs() > deadline)
            break;
        // A line cut in the middle of a reply leaves only its start.
        if (!gotByte && !AwaitBytes(*ftdi, deadline, false))
            return NoReply;
    }
    // A reply whose CR came in just as the deadline passed still counts as none.
    if (clock.nowMs() > deadline)
        return NoReply;
    return TWin1252Codec::decode(text);
}

void TZr5Com::SendLine(const QString& text)
{
    if (!Connected())
        return;
    WriteRaw(TWin1252Codec::encode(text) + CR);
}

QString TZr5Com::SendCommand(const QString& text, int timeoutMs)
{
    PurgeReceive();
    SendLine(text);
    return ReadReply(timeoutMs);
}

QString TZr5Com::QueryParam(int number)
{
    if (!m_link.Ftdi())
        return NoReply;
    PurgeReceive();
    WriteRaw(QByteArray::number(number) + "?" + CR);
    return AwaitAnswer(number, Clock::current().nowMs() + TBoardCommand::kQueryWaitMs);
}

void TZr5Com::AskParam(int number)
{
    // Also settles a query still pending; its answer was not wanted.
    PurgeReceive();
    m_pending.reset();
    // Without a device nothing is pending: the answer taken is NoReply.
    if (!m_link.Ftdi())
        return;
    WriteRaw(QByteArray::number(number) + "?" + CR);
    m_pending = PendingQuery{number, Clock::current().nowMs() + TBoardCommand::kQueryWaitMs, {}};
}

QString TZr5Com::AnswerParam()
{
    SettlePending();
    if (!m_pending)
        return NoReply;
    const QString answer = m_pending->answer.value_or(NoReply);
    m_pending.reset();
    return answer;
}

void TZr5Com::SettlePending()
{
    if (!m_pending || m_pending->answer)
        return;
    // Events handled meanwhile may have taken longer than the board: what
    // has arrived by now still counts.
    const qint64 deadline = qMax(m_pending->deadline, Clock::current().nowMs() + 1);
    m_pending->answer = AwaitAnswer(m_pending->number, deadline);
}

QString TZr5Com::AwaitAnswer(int number, qint64 deadline)
{
    for (;;) {
        const QString reply = ReadReplyUntil(deadline);
        // A board that paused answers the question before this one late; taken
        // as this one's answer it would shift every later value by one.
        const std::optional<int> named = NamedParameter(reply);
        if (reply == NoReply || !named || *named == number)
            return reply;
    }
}

QString TZr5Com::ValueText(const QString& reply)
{
    // Positions count from 1 as in the board's reply convention: the value is
    // what follows the first "=", up to the first space or, without a space,
    // up to the last character (the CR).
    const int a = static_cast<int>(reply.indexOf(QLatin1Char('='))) + 1;
    int b = static_cast<int>(reply.indexOf(QLatin1Char(' '))) + 1;
    if (b == 0)
        b = static_cast<int>(reply.size());
    b -= 1;
    const int count = b - a;
    if (count <= 0)
        return {};
    return reply.mid(a, count);
}

int TZr5Com::ParseIntReply(const QString& reply)
{
    return TDecimal::orZero(ValueText(reply));
}

double TZr5Com::ParseFloatReply(const QString& reply)
{
    const QString text = ValueText(reply);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        throw EZr5Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

int TZr5Com::GetParamInt(int number)
{
    return ParseIntReply(QueryParam(number));
}

double TZr5Com::GetParamFloat(int number)
{
    return ParseFloatReply(QueryParam(number));
}

void TZr5Com::SetParam(int number, int value, bool nonVolatile, QString& reply)
{
    if (!Connected())
        return;
    if (LineHeld()) {
        // Only an event handler can get here while the line is held: a live
        // edit made during a block stream or during another write's pause
        // after "wen=1". Sending it would corrupt that exchange (or turn the
        // other write volatile), so it is refused and said.
        m_host.ConsoleLine(
            QStringLiteral("##### Warning: Parameter %1 not sent - ZR5 is busy with another "
                           "exchange")
                .arg(number));
        reply = NoReply;
        return;
    }
    const LineHold hold(*this);
    if (nonVolatile) {
        SendLine(TBoardCommand::WriteEnable());
        m_host.WaitMs(20);
    }
    // Also drops the board's answer to the write enable.
    PurgeReceive();
    WriteRaw(QByteArray::number(number) + "=" + QByteArray::number(value) + "!" + CR);
    reply = ReadReply(TBoardCommand::kWriteWaitMs);
}

void TZr5Com::SetParam(int number, int value, bool nonVolatile)
{
    if (!Connected())
        return;
    QString reply;
    SetParam(number, value, nonVolatile, reply);
    m_host.VerboseLine(reply);
}

#include "SimConverterLatency.h"

SimConverterLatency::SimConverterLatency(int latencyMs, qint64 originUs)
    : m_periodUs(qint64(qMax(0, latencyMs)) * 1000), m_originUs(originUs)
{
}

qint64 SimConverterLatency::tickAtOrAfter(qint64 atUs) const
{
    const qint64 since = atUs - m_originUs;
    if (since <= 0)
        return m_originUs;
    return m_originUs + (since + m_periodUs - 1) / m_periodUs * m_periodUs;
}

void SimConverterLatency::release(qint64 atUs)
{
    if (m_sent.isEmpty())
        m_sentAtUs = atUs;
    m_sent += m_held;
    m_held.clear();
}

void SimConverterLatency::releaseHeldBy(qint64 nowUs)
{
    if (m_held.isEmpty())
        return;
    const qint64 tick = tickAtOrAfter(m_heldSinceUs);
    if (tick <= nowUs)
        release(tick);
}

void SimConverterLatency::push(const QByteArray& bytes, qint64 atUs)
{
    if (!holds()) {
        m_held = bytes;
        release(atUs);
        return;
    }
    releaseHeldBy(atUs);
    for (const char byte : bytes) {
        if (m_held.isEmpty())
            m_heldSinceUs = atUs;
        m_held.append(byte);
        if (m_held.size() >= kPacketBytes)
            release(atUs);
    }
}

QByteArray SimConverterLatency::take(qint64 nowUs)
{
    releaseHeldBy(nowUs);
    const QByteArray sent = m_sent;
    m_sent.clear();
    m_sentAtUs = -1;
    return sent;
}

qint64 SimConverterLatency::nextReleaseUs() const
{
    if (!m_sent.isEmpty())
        return m_sentAtUs;
    if (!m_held.isEmpty())
        return tickAtOrAfter(m_heldSinceUs);
    return -1;
}

void SimConverterLatency::clear()
{
    m_held.clear();
    m_sent.clear();
    m_sentAtUs = -1;
}

#pragma once

#include <QByteArray>
#include <QtGlobal>

// The USB-serial converter between the board and the host, as far as it
// delays the board's bytes: the chip sends a USB packet when 62 received bytes
// fill it, or when its free-running latency timer ticks with bytes waiting.
// Time is in microseconds on the caller's clock; bytes must be pushed in the
// order of their times.
class SimConverterLatency
{
public:
    // Data bytes of one full packet (64 bytes less two status bytes).
    static constexpr int kPacketBytes = 62;

    // latencyMs 0 passes every byte on at once. The timer ticks at originUs
    // and every latencyMs from there.
    explicit SimConverterLatency(int latencyMs = 0, qint64 originUs = 0);

    bool holds() const { return m_periodUs > 0; }

    // Bytes that reached the chip from the board at atUs.
    void push(const QByteArray& bytes, qint64 atUs);
    // The bytes the chip has sent on to the host by nowUs.
    QByteArray take(qint64 nowUs);
    // When the next bytes reach the host: now for bytes sent but not taken,
    // the next tick for bytes held, -1 when nothing is on its way.
    qint64 nextReleaseUs() const;
    // Drops everything held and sent (the host purged its receive queue).
    void clear();

private:
    // The first tick at or after atUs.
    qint64 tickAtOrAfter(qint64 atUs) const;
    void releaseHeldBy(qint64 nowUs);
    void release(qint64 atUs);

    qint64 m_periodUs;
    qint64 m_originUs;
    QByteArray m_held;
    qint64 m_heldSinceUs = 0;
    QByteArray m_sent;
    qint64 m_sentAtUs = -1;
};

#include "SimConverterLatency.h"

#include <QTest>

// The cable's converter on simulated time: when the board's bytes reach the
// host, for replies and block answers as they come off the wire.
class TestSimLatency : public QObject
{
    Q_OBJECT

private slots:
    void bytesReachTheHostWhenAPacketFillsOrTheTimerTicks_data();
    void bytesReachTheHostWhenAPacketFillsOrTheTimerTicks();
    void purgeDropsWhatIsHeld();
};

namespace {
// "count@us": count bytes reach the chip (or the host) at us.
struct Burst
{
    int count;
    qint64 us;
};
using Bursts = QList<Burst>;

Bursts parse(const QString& text)
{
    Bursts bursts;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('@'));
        bursts.append({parts.at(0).toInt(), parts.at(1).toLongLong()});
    }
    return bursts;
}

// Bytes arriving one by one at 57 600 bit/s, 10 bits each.
QString onTheWire(int count, qint64 fromUs)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("1@%1").arg(fromUs + qint64(i + 1) * 10'000'000 / 57'600);
    return items.join(QLatin1Char(' '));
}
} // namespace

void TestSimLatency::bytesReachTheHostWhenAPacketFillsOrTheTimerTicks_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<QString>("arrivals");
    QTest::addColumn<QString>("released");
    QTest::newRow("no latency: at once") << 0 << "10@500 1@700"
                                         << "10@500 1@700";
    QTest::newRow("reply waits for the tick") << 16 << "10@500"
                                              << "10@16000";
    QTest::newRow("the timer runs free, not from the first byte") << 16 << "10@15900 3@17000"
                                                                  << "10@16000 3@32000";
    QTest::newRow("a byte on the tick goes with it") << 1 << "1@2000 1@2001"
                                                     << "1@2000 1@3000";
    QTest::newRow("a full packet goes at once") << 16 << "62@100"
                                                << "62@100";
    QTest::newRow("a longer burst: full packets at once, the rest at the tick")
        << 16 << "130@100"
        << "124@100 6@16000";
    // A page read's reply of 18 bytes as it comes off the wire.
    QTest::newRow("wire-paced reply at 1 ms")
        << 1 << onTheWire(18, 400) << "3@1000 6@2000 5@3000 4@4000";
    // A 132-byte block echoed back would fill two packets on the way.
    QTest::newRow("wire-paced burst fills packets as its 62nd byte comes")
        << 16 << onTheWire(70, 0) << QStringLiteral("62@%1 8@16000").arg(62 * 10'000'000 / 57'600);
}

void TestSimLatency::bytesReachTheHostWhenAPacketFillsOrTheTimerTicks()
{
    QFETCH(int, latencyMs);
    QFETCH(QString, arrivals);
    QFETCH(QString, released);

    SimConverterLatency converter(latencyMs);
    // The host wakes whenever either the next byte reaches the chip or the
    // chip says bytes are due, as the simulator's loop does.
    const Bursts in = parse(arrivals);
    QList<QPair<qint64, qsizetype>> out;
    qsizetype total = 0;
    qint64 now = 0;
    for (qsizetype i = 0;;) {
        const qint64 nextIn = i < in.size() ? in.at(i).us : -1;
        const qint64 nextOut = converter.nextReleaseUs();
        if (nextIn < 0 && nextOut < 0)
            break;
        now = nextOut < 0 || (nextIn >= 0 && nextIn < nextOut) ? nextIn : nextOut;
        QVERIFY(now >= 0);
        while (i < in.size() && in.at(i).us == now) {
            converter.push(QByteArray(in.at(i).count, 'x'), now);
            ++i;
        }
        const QByteArray bytes = converter.take(now);
        if (bytes.isEmpty())
            continue;
        total += bytes.size();
        if (!out.isEmpty() && out.last().first == now)
            out.last().second += bytes.size();
        else
            out.append({now, bytes.size()});
    }
    QStringList got;
    for (const auto& [us, count] : out)
        got << QStringLiteral("%1@%2").arg(count).arg(us);
    QCOMPARE(got.join(QLatin1Char(' ')), released);
    QCOMPARE(converter.nextReleaseUs(), qint64(-1));
}

void TestSimLatency::purgeDropsWhatIsHeld()
{
    SimConverterLatency converter(16, 1000);
    converter.push("253=1\r", 2000);
    QCOMPARE(converter.nextReleaseUs(), qint64(17000));
    converter.clear();
    QCOMPARE(converter.nextReleaseUs(), qint64(-1));
    QCOMPARE(converter.take(40000), QByteArray());
    // The timer kept its phase from the origin.
    converter.push("A", 40000);
    QCOMPARE(converter.nextReleaseUs(), qint64(49000));
    QCOMPARE(converter.take(48999), QByteArray());
    QCOMPARE(converter.take(49000), QByteArray("A"));
}

QTEST_GUILESS_MAIN(TestSimLatency)
#include "tst_simlatency.moc"

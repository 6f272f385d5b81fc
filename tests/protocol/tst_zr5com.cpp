#include "D2xxBackend.h"
#include "D2xxLibrary.h"
#include "D2xxPort.h"
#include "EZr5Error.h"
#include "FakeClock.h"
#include "PseudoTerminal.h"
#include "RecordingHost.h"
#include "ScriptedBackend.h"
#include "ScriptedDevice.h"
#include "SerialPortBackend.h"
#include "TLink.h"
#include "TLinkTestAccess.h"
#include "TReplySlices.h"
#include "TZr5Com.h"
#include "TestLink.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The line layer against a scripted device on simulated time: every byte on
// the wire and every deadline is checked to the millisecond.
class TestZr5Com : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parseIntReply_data();
    void parseIntReply();
    void parseFloatReply_data();
    void parseFloatReply();
    void parseFloatReplyIgnoresSystemLocale();
    void parseFloatReplyRaisesOnNonNumbers_data();
    void parseFloatReplyRaisesOnNonNumbers();

    void setParamBytesOnTheWire_data();
    void setParamBytesOnTheWire();
    void setParamWhileDisconnectedSendsNothing();
    void setParamDropsTheWriteEnableAnswer();
    void setParamWhileTheLineIsHeldSendsNothing();

    void replyDeadline_data();
    void replyDeadline();
    void partialReplyIsDroppedAndLateBytesWait();
    void queryParamDiscardsWaitingBytes();
    void askedQueryKeepsItsAnswerWhileTheLineIsUsed_data();
    void askedQueryKeepsItsAnswerWhileTheLineIsUsed();
    void replyMustNameTheParameterAsked_data();
    void replyMustNameTheParameterAsked();
    void repliesAreWindows1252_data();
    void repliesAreWindows1252();
    void singleWriteShowsItsReplyOnce();
    void sendCommandEmptiesQueueAndReadsOneLine();
    void replyOfSeveralLines();
    void sendLineOnlyWhileConnected();
    void readByte();
    void hangUpEndsTheWaitAtOnce_data();
    void hangUpEndsTheWaitAtOnce();
    void waitEndsWhenTheDeadlinePassesBetweenReadings_data();
    void waitEndsWhenTheDeadlinePassesBetweenReadings();
    void withoutWrapperNothingIsSentAndNoReplyComes();
    void errorsCountAndReset();

private:
    QString queryAfter(const QByteArray& reply, qint64 delayMs);

    std::unique_ptr<TestLink> m_t;
    std::shared_ptr<ScriptedDevice> m_device;
};

void TestZr5Com::init()
{
    m_device = std::make_shared<ScriptedDevice>();
    m_t = std::make_unique<TestLink>(std::make_shared<ScriptedBackend>(m_device));
    QVERIFY(m_t->open());
    m_device->written.clear();
    m_device->purges.clear();
}

void TestZr5Com::cleanup()
{
    m_t.reset();
}

void TestZr5Com::parseIntReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("value");
    QTest::newRow("value and CR") << "477=12\r" << 12;
    QTest::newRow("value ends at first space") << "477=12 [scan core]\r" << 12;
    QTest::newRow("negative") << "9998=-1 [missing]\r" << -1;
    QTest::newRow("no reply loses last digit") << TZr5Com::NoReply << -999;
    QTest::newRow("lone equals sign") << "=\r" << 0;
    QTest::newRow("letters without equals") << "abc\r" << 0;
    QTest::newRow("digits without equals") << "253\r" << 253;
    QTest::newRow("space before equals") << "a b=5\r" << 0;
    QTest::newRow("second equals is part of value") << "1=2=3\r" << 0;
    QTest::newRow("hexadecimal is no number") << "5=$10\r" << 0;
    QTest::newRow("empty text") << "" << 0;
    QTest::newRow("no CR drops last character") << "477=12" << 1;
}

void TestZr5Com::parseIntReply()
{
    QFETCH(QString, reply);
    QFETCH(int, value);
    QCOMPARE(TZr5Com::ParseIntReply(reply), value);
}

void TestZr5Com::parseFloatReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<double>("value");
    QTest::newRow("firmware") << "254=3.62\r" << 3.62;
    QTest::newRow("firmware with text") << "254=3.74 [Ver, ZR5 Firmware 3.74]\r" << 3.74;
    QTest::newRow("integer") << "254=4\r" << 4.0;
    QTest::newRow("no reply") << TZr5Com::NoReply << -999.0;
}

void TestZr5Com::parseFloatReply()
{
    QFETCH(QString, reply);
    QFETCH(double, value);
    QCOMPARE(TZr5Com::ParseFloatReply(reply), value);
}

void TestZr5Com::parseFloatReplyIgnoresSystemLocale()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const double value = TZr5Com::ParseFloatReply(QStringLiteral("254=3.62\r"));
    bool raised = false;
    try {
        TZr5Com::ParseFloatReply(QStringLiteral("254=3,62\r"));
    } catch (const EZr5Error&) {
        raised = true;
    }
    QLocale::setDefault(saved);
    QCOMPARE(value, 3.62);
    QVERIFY2(raised, "a comma is no decimal separator on the wire");
}

void TestZr5Com::parseFloatReplyRaisesOnNonNumbers_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("word") << "254=abc\r";
    QTest::newRow("empty value") << "254=\r";
    QTest::newRow("lone equals") << "=\r";
    QTest::newRow("thousands separator") << "254=1,000\r";
}

void TestZr5Com::parseFloatReplyRaisesOnNonNumbers()
{
    QFETCH(QString, reply);
    QVERIFY_THROWS_EXCEPTION(EZr5Error, TZr5Com::ParseFloatReply(reply));
}

void TestZr5Com::setParamBytesOnTheWire_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("nonVolatile");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("volatile") << 477 << 2 << false << QByteArray("477=2!\r");
    QTest::newRow("negative value") << 3005 << -1 << false << QByteArray("3005=-1!\r");
    QTest::newRow("zero") << 909 << 0 << false << QByteArray("909=0!\r");
    QTest::newRow("non-volatile") << 477 << 2 << true << QByteArray("wen=1\r477=2!\r");
}

void TestZr5Com::setParamBytesOnTheWire()
{
    QFETCH(int, number);
    QFETCH(int, value);
    QFETCH(bool, nonVolatile);
    QFETCH(QByteArray, bytes);

    QString reply;
    m_t->com->SetParam(number, value, nonVolatile, reply);
    QCOMPARE(m_device->allWritten(), bytes);
    QCOMPARE(reply, TZr5Com::NoReply);
    if (nonVolatile) {
        QCOMPARE(m_device->written.size(), 2);
        QCOMPARE(m_device->written[0].bytes, QByteArray("wen=1\r"));
        QVERIFY(m_device->written[1].atMs - m_device->written[0].atMs >= 20);
        QCOMPARE(m_t->host.waits, QList<int>{20});
    } else {
        QCOMPARE(m_device->written.size(), 1);
        QVERIFY(m_t->host.waits.isEmpty());
    }
}

void TestZr5Com::setParamWhileDisconnectedSendsNothing()
{
    TLinkTestAccess::SetConnected(*m_t->link, false);
    QString reply = QStringLiteral("unchanged");
    m_t->com->SetParam(477, 2, true, reply);
    m_t->com->SendLine(QStringLiteral("DFS=1!"));
    QCOMPARE(reply, QStringLiteral("unchanged"));
    QVERIFY(m_device->written.isEmpty());
    QVERIFY(m_t->host.waits.isEmpty());
}

void TestZr5Com::setParamDropsTheWriteEnableAnswer()
{
    const qint64 t0 = m_t->clock.nowMs();
    m_device->schedule("wen=1\r", t0 + 5);
    m_device->schedule("477=2\r", t0 + 30);
    QString reply;
    m_t->com->SetParam(477, 2, true, reply);
    QCOMPARE(reply, QStringLiteral("477=2\r"));
}

void TestZr5Com::setParamWhileTheLineIsHeldSendsNothing()
{
    // A slider moved while a block stream or another write holds the line.
    QString reply;
    {
        const TZr5Com::LineHold hold(*m_t->com);
        m_t->com->SetParam(431, 5, true, reply);
    }
    QVERIFY(m_device->written.isEmpty());
    QCOMPARE(reply, TZr5Com::NoReply);
    QCOMPARE(m_t->host.lines.last(),
             QString("##### Warning: Parameter 431 not sent - ZR5 is busy with another exchange"));
    // Once the line is free again, writes go out as usual.
    m_t->com->SetParam(431, 5, false, reply);
    QCOMPARE(m_device->allWritten(), QByteArray("431=5!\r"));
}

QString TestZr5Com::queryAfter(const QByteArray& reply, qint64 delayMs)
{
    m_device->schedule(reply, m_t->clock.nowMs() + delayMs);
    return m_t->com->QueryParam(253);
}

void TestZr5Com::replyDeadline_data()
{
    QTest::addColumn<qint64>("delayMs");
    QTest::addColumn<QString>("result");
    QTest::newRow("next millisecond") << qint64(1) << "253=1\r";
    QTest::newRow("well within") << qint64(120) << "253=1\r";
    QTest::newRow("CR exactly at the deadline") << qint64(500) << "253=1\r";
    QTest::newRow("CR just after the deadline") << qint64(501) << TZr5Com::NoReply;
    QTest::newRow("far too late") << qint64(2000) << TZr5Com::NoReply;
}

void TestZr5Com::replyDeadline()
{
    QFETCH(qint64, delayMs);
    QFETCH(QString, result);
    const qint64 t0 = m_t->clock.nowMs();
    QCOMPARE(queryAfter("253=1\r", delayMs), result);
    // A missing reply costs the whole wait and not a millisecond more than
    // one clock step past it.
    if (result == TZr5Com::NoReply)
        QVERIFY(m_t->clock.nowMs() - t0 >= 500 && m_t->clock.nowMs() - t0 <= 502);
}

void TestZr5Com::partialReplyIsDroppedAndLateBytesWait()
{
    const qint64 t0 = m_t->clock.nowMs();
    m_device->schedule("477=1", t0 + 10);
    m_device->schedule("2\r", t0 + 700);
    QCOMPARE(m_t->com->ReadReply(500), TZr5Com::NoReply);
    // What came after the deadline is still queued for the next read.
    QCOMPARE(m_t->com->ReadReply(500), QStringLiteral("2\r"));
}

void TestZr5Com::queryParamDiscardsWaitingBytes()
{
    const qint64 t0 = m_t->clock.nowMs();
    m_device->schedule("stale=7\r", t0);
    m_device->schedule("481=3\r", t0 + 5);
    m_t->clock.advance(1);
    QCOMPARE(m_t->com->GetParamInt(481), 3);
    QCOMPARE(m_device->allWritten(), QByteArray("481?\r"));
    QCOMPARE(m_device->purges.first(), d2xx::PurgeRx);
}

void TestZr5Com::askedQueryKeepsItsAnswerWhileTheLineIsUsed_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("otherReply");
    QTest::addColumn<QString>("answer");
    const QString answer = "430=30\r";
    QTest::newRow("nothing") << "" << QByteArray("430?\r") << "" << answer;
    QTest::newRow("volatile write")
        << "write" << QByteArray("430?\r431=5!\r") << "431=5\r" << answer;
    QTest::newRow("non-volatile write")
        << "write wen" << QByteArray("430?\rwen=1\r431=5!\r") << "431=5\r" << answer;
    QTest::newRow("another query") << "query" << QByteArray("430?\r432?\r") << "432=32\r" << answer;
    QTest::newRow("command") << "command" << QByteArray("430?\rDFS=0!\r") << "DFS=0\r" << answer;
    // A dialog or a long repaint: the answer waiting by then still counts.
    QTest::newRow("events outlast the wait") << "pause" << QByteArray("430?\r") << "" << answer;
    QTest::newRow("link closed") << "close" << QByteArray("430?\r") << "" << TZr5Com::NoReply;
}

// A question asked, then other uses of the line (an event handler's) before
// its answer is taken: the answer is read first and kept, and no two
// exchanges share the line.
void TestZr5Com::askedQueryKeepsItsAnswerWhileTheLineIsUsed()
{
    QFETCH(QString, meanwhile);
    QFETCH(QByteArray, written);
    QFETCH(QString, otherReply);
    QFETCH(QString, answer);
    // A board answering every line 3 ms after it came in.
    m_device->onWrite = [this](const QByteArray& bytes) {
        QByteArray reply = bytes.chopped(1);
        if (reply.endsWith('?'))
            reply = reply.chopped(1) + "=" + QByteArray::number(reply.chopped(1).toInt() - 400);
        else if (reply.endsWith('!'))
            reply.chop(1);
        m_device->schedule(reply + '\r', m_t->clock.nowMs() + 3);
    };
    TZr5Com& com = *m_t->com;

    com.AskParam(430);
    QString other;
    if (meanwhile.startsWith("write"))
        com.SetParam(431, 5, meanwhile == "write wen", other);
    else if (meanwhile == "query")
        other = com.QueryParam(432);
    else if (meanwhile == "command")
        other = com.SendCommand("DFS=0!", 100);
    else if (meanwhile == "pause")
        m_t->clock.advance(700);
    else if (meanwhile == "close")
        m_t->link->ReleaseFtdi();

    QCOMPARE(com.AnswerParam(), answer);
    QCOMPARE(other, otherReply);
    QCOMPARE(m_device->allWritten(), written);
    // Nothing went out before the answer to the question was in.
    if (m_device->written.size() > 1)
        QVERIFY(m_device->written[1].atMs >= m_device->written[0].atMs + 3);
    // Taken once: a second look finds no answer.
    QCOMPARE(com.AnswerParam(), TZr5Com::NoReply);
}

void TestZr5Com::replyMustNameTheParameterAsked_data()
{
    // Lines that come in while 459 is asked, each with its delay in ms.
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<QString>("result");
    QTest::newRow("late answer of the question before, then its own")
        << QList<QByteArray>{"458=5\r", "459=7\r"} << QList<int>{200, 201} << "459=7\r";
    QTest::newRow("only the late answer")
        << QList<QByteArray>{"458=5\r"} << QList<int>{200} << TZr5Com::NoReply;
    // The wait for the right line keeps its first deadline.
    QTest::newRow("own answer after the deadline")
        << QList<QByteArray>{"458=5\r", "459=7\r"} << QList<int>{200, 501} << TZr5Com::NoReply;
    QTest::newRow("blanks around the number")
        << QList<QByteArray>{" 459 =7\r"} << QList<int>{3} << " 459 =7\r";
    // What names no parameter cannot be told apart; it counts as before.
    QTest::newRow("no parameter named") << QList<QByteArray>{"ok\r"} << QList<int>{3} << "ok\r";
    QTest::newRow("text before the equals sign")
        << QList<QByteArray>{"P459=7\r"} << QList<int>{3} << "P459=7\r";
}

void TestZr5Com::replyMustNameTheParameterAsked()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QList<int>, delays);
    QFETCH(QString, result);
    const qint64 t0 = m_t->clock.nowMs();
    for (int i = 0; i < lines.size(); ++i)
        m_device->schedule(lines[i], t0 + delays[i]);
    QCOMPARE(m_t->com->QueryParam(459), result);
    QCOMPARE(m_device->allWritten(), QByteArray("459?\r"));
    if (result == TZr5Com::NoReply)
        QVERIFY(m_t->clock.nowMs() - t0 >= 500 && m_t->clock.nowMs() - t0 <= 502);
}

void TestZr5Com::repliesAreWindows1252_data()
{
    QTest::addColumn<QByteArray>("owner");
    QTest::addColumn<QString>("shown");
    QTest::newRow("S with caron") << QByteArray("\x8A"
                                                "koda")
                                  << QStringLiteral("\u0160koda");
    QTest::newRow("euro sign and umlaut")
        << QByteArray("\x80 M\xFCller") << QStringLiteral("\u20AC M\u00FCller");
    QTest::newRow("plain") << QByteArray("Brackwell") << QStringLiteral("Brackwell");
}

void TestZr5Com::repliesAreWindows1252()
{
    QFETCH(QByteArray, owner);
    QFETCH(QString, shown);
    m_device->schedule("9990=0 [Owner: " + owner + "]\r", m_t->clock.nowMs() + 2);
    QCOMPARE(TReplySlices::OwnerText(m_t->com->QueryParam(9990)), shown);
    // The other way round too: a line goes out in the same code page.
    m_device->written.clear();
    m_t->com->SendLine(shown);
    QCOMPARE(m_device->allWritten(), owner + "\r");
}

void TestZr5Com::singleWriteShowsItsReplyOnce()
{
    m_t->host.verbose = true;
    m_device->schedule("401=77\r", m_t->clock.nowMs() + 3);
    m_t->com->SetParam(401, 77, false);
    QCOMPARE(m_t->host.lines, QStringList{"401=77\r"});

    // A write whose reply the caller takes shows nothing by itself.
    m_t->host.lines.clear();
    QString reply;
    m_device->schedule("402=1\r", m_t->clock.nowMs() + 3);
    m_t->com->SetParam(402, 1, false, reply);
    QCOMPARE(reply, QStringLiteral("402=1\r"));
    QVERIFY(m_t->host.lines.isEmpty());

    // Nothing is sent while disconnected, so there is nothing to show.
    TLinkTestAccess::SetConnected(*m_t->link, false);
    m_t->com->SetParam(403, 1, false);
    QVERIFY(m_t->host.lines.isEmpty());
}

void TestZr5Com::sendCommandEmptiesQueueAndReadsOneLine()
{
    const qint64 t0 = m_t->clock.nowMs();
    m_device->schedule("old\r", t0);
    m_device->schedule("DFS ok\r", t0 + 3);
    m_t->clock.advance(1);
    QCOMPARE(m_t->com->SendCommand(QStringLiteral("DFS=1!"), 100), QStringLiteral("DFS ok\r"));
    QCOMPARE(m_device->allWritten(), QByteArray("DFS=1!\r"));
    QCOMPARE(m_device->purges, QList<quint32>{d2xx::PurgeRx});
}

void TestZr5Com::replyOfSeveralLines()
{
    const qint64 t0 = m_t->clock.nowMs();
    m_device->schedule("9998=0 [FPGA reload]\r9998=1 [FPGA loaded]\r", t0 + 4);
    QCOMPARE(m_t->com->QueryParam(9998), QStringLiteral("9998=0 [FPGA reload]\r"));
    QCOMPARE(m_t->com->ReadReply(1000), QStringLiteral("9998=1 [FPGA loaded]\r"));
    QCOMPARE(m_t->com->ReadReply(100), TZr5Com::NoReply);
}

void TestZr5Com::sendLineOnlyWhileConnected()
{
    m_t->com->SendLine(QStringLiteral("9980=0"));
    QCOMPARE(m_device->allWritten(), QByteArray("9980=0\r"));
    QVERIFY(m_device->purges.isEmpty());
}

void TestZr5Com::readByte()
{
    const qint64 t0 = m_t->clock.nowMs();
    m_device->schedule(QByteArray(1, '\x06'), t0 + 30);
    QCOMPARE(m_t->com->ReadByte(), quint8(0x06));
    QCOMPARE(m_t->clock.nowMs(), t0 + 30);

    const qint64 t1 = m_t->clock.nowMs();
    QCOMPARE(m_t->com->ReadByte(), quint8(0));
    QVERIFY(m_t->clock.nowMs() - t1 > 500);

    m_t->com->SendByte(0x04);
    QCOMPARE(m_device->allWritten(), QByteArray(1, '\x04'));
}

void TestZr5Com::hangUpEndsTheWaitAtOnce_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("taken");
    QTest::newRow("reply wait, idle line") << "reply" << QByteArray();
    QTest::newRow("reply wait, reply cut after its start") << "reply" << QByteArray("253=1");
    QTest::newRow("parameter query") << "query" << QByteArray();
    QTest::newRow("command") << "command" << QByteArray();
    QTest::newRow("answer byte of a block") << "byte" << QByteArray();
}

// The other side of a real pseudo-terminal hangs up, as a pulled cable or an
// ended simulator does: every wait ends at once, and the link counts as lost.
void TestZr5Com::hangUpEndsTheWaitAtOnce()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, taken);
    m_t.reset();
    const PseudoTerminal pty = PseudoTerminal::Open();
    QVERIFY(pty.master >= 0);
    const int master = pty.master;
    QTemporaryDir noSys;
    TestLink t(std::make_shared<SerialPortBackend>(QStringList{pty.slave}, noSys.path()));
    QVERIFY(t.open());
    tftdichip& chip = *t.link->Ftdi();
    if (!taken.isEmpty()) {
        QCOMPARE(::write(master, taken.constData(), size_t(taken.size())), ssize_t(taken.size()));
        quint32 waiting = 0;
        QTRY_VERIFY((chip.getReceiveQueueStatus(waiting), waiting == quint32(taken.size())));
    }
    ::close(master);
    QVERIFY(t.link->Connected());
    const qint64 t0 = t.clock.nowMs();

    if (call == "byte") {
        QCOMPARE(t.com->ReadByte(), quint8(0));
    } else {
        const QString reply = call == "query"     ? t.com->QueryParam(253)
                              : call == "command" ? t.com->SendCommand("DFS=0!", 2000)
                                                  : t.com->ReadReply(500);
        QCOMPARE(reply, TZr5Com::NoReply);
    }
    QCOMPARE(t.clock.nowMs(), t0);
    QVERIFY(t.com->DeviceLost());
}

namespace {
// A busy machine: time moves on between any two readings of the clock, so a
// deadline can pass between the check that it has not and the wait for it.
class TickingClock : public Clock
{
public:
    TickingClock(qint64 startMs, qint64 step) : m_now(startMs), m_step(step) {}
    qint64 nowMs() const override { return m_now += m_step; }
    void sleepMs(qint64 ms) override { m_now += qMax<qint64>(ms, 0); }
    void waitProcessingEvents(qint64 ms) override { sleepMs(ms); }

private:
    mutable qint64 m_now;
    qint64 m_step;
};

// A silent line whose driver wakes every wait early without a byte (a signal,
// a modem line changing); it keeps the longest wait it was asked for.
class WakingPort : public D2xxPort
{
public:
    WakingPort(qint64 wakeMs, quint32* longest) : m_wakeMs(wakeMs), m_longest(longest) {}
    d2xx::Status reset() override { return d2xx::Ok; }
    d2xx::Status setBaudRate(quint32) override { return d2xx::Ok; }
    d2xx::Status setDataCharacteristics(quint8, quint8, quint8) override { return d2xx::Ok; }
    d2xx::Status setFlowControl(quint16, quint8, quint8) override { return d2xx::Ok; }
    d2xx::Status read(void*, quint32, quint32* got) override
    {
        *got = 0;
        return d2xx::Ok;
    }
    d2xx::Status write(const void*, quint32 n, quint32* done) override
    {
        *done = n;
        return d2xx::Ok;
    }
    d2xx::Status queueStatus(quint32* waiting) override
    {
        *waiting = 0;
        return d2xx::Ok;
    }
    d2xx::Status purge(quint32) override { return d2xx::Ok; }
    d2xx::Status waitForReceive(quint32 ms) override
    {
        *m_longest = qMax(*m_longest, ms);
        Clock::current().sleepMs(qMin<qint64>(ms, m_wakeMs));
        return d2xx::Ok;
    }

private:
    qint64 m_wakeMs;
    quint32* m_longest;
};

class WakingBackend : public D2xxBackend
{
public:
    explicit WakingBackend(qint64 wakeMs) : m_wakeMs(wakeMs) {}
    QList<d2xx::DeviceInfo> devices() override
    {
        d2xx::DeviceInfo info;
        info.serialNumber = "WAKING01";
        return {info};
    }
    std::unique_ptr<D2xxPort> open(const QByteArray&, d2xx::Status* status) override
    {
        *status = d2xx::Ok;
        return std::make_unique<WakingPort>(m_wakeMs, &longest);
    }
    quint32 longest = 0;

private:
    qint64 m_wakeMs;
};
} // namespace

void TestZr5Com::waitEndsWhenTheDeadlinePassesBetweenReadings_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<qint64>("wakeMs");
    for (const char* call : {"reply", "byte"}) {
        for (qint64 wakeMs = 1; wakeMs <= 8; ++wakeMs)
            QTest::addRow("%s, woken every %lld ms", call, wakeMs) << QString(call) << wakeMs;
    }
}

// However the clock moves between its readings, a wait on a silent line ends
// at its deadline: asked for the time left once the deadline had just passed,
// it waited for ever.
void TestZr5Com::waitEndsWhenTheDeadlinePassesBetweenReadings()
{
    QFETCH(QString, call);
    QFETCH(qint64, wakeMs);
    m_t.reset();
    auto backend = std::make_shared<WakingBackend>(wakeMs);
    TestLink t(backend);
    QVERIFY(t.open());
    TickingClock clock(t.clock.nowMs(), 2);
    Clock::setCurrent(&clock);
    const qint64 t0 = clock.nowMs();
    const bool silent =
        call == "byte" ? t.com->ReadByte() == 0 : t.com->ReadReply(200) == TZr5Com::NoReply;
    const qint64 spent = clock.nowMs() - t0;
    Clock::setCurrent(&t.clock);
    QVERIFY(silent);
    QVERIFY2(backend->longest <= 501, qPrintable(QString::number(backend->longest)));
    QVERIFY2(spent <= 520, qPrintable(QStringLiteral("waited %1 ms").arg(spent)));
}

void TestZr5Com::withoutWrapperNothingIsSentAndNoReplyComes()
{
    m_t->link->ReleaseFtdi();
    QCOMPARE(m_t->com->QueryParam(253), TZr5Com::NoReply);
    QCOMPARE(m_t->com->ReadReply(100), TZr5Com::NoReply);
    QCOMPARE(m_t->com->ReadByte(), quint8(0));
    m_t->com->AskParam(253);
    QCOMPARE(m_t->com->AnswerParam(), TZr5Com::NoReply);
    QVERIFY(m_device->written.isEmpty());
}

void TestZr5Com::errorsCountAndReset()
{
    QCOMPARE(m_t->com->ErrorKind(), TErrorKind::noErr);
    m_t->com->SetError(TErrorKind::SyncErr);
    m_t->com->SetError(TErrorKind::CancelErr);
    QCOMPARE(m_t->com->ErrorKind(), TErrorKind::CancelErr);
    QCOMPARE(m_t->com->ErrorCount(), 2);
    m_t->com->SetErrorKind(TErrorKind::SyncErr);
    QCOMPARE(m_t->com->ErrorCount(), 2);
    m_t->com->ResetErrors();
    QCOMPARE(m_t->com->ErrorKind(), TErrorKind::noErr);
    QCOMPARE(m_t->com->ErrorCount(), 0);

    const QStringList names = {"noErr",  "SyncErr",  "TxErr",      "TimeOutErr", "FileErr",
                               "ComErr", "FlashErr", "VersionErr", "CancelErr"};
    for (int k = 0; k < names.size(); ++k)
        QCOMPARE(ErrorName(static_cast<TErrorKind>(k)), names[k]);
    QVERIFY(TErrorKind::FileErr > TErrorKind::SyncErr);
}

QTEST_GUILESS_MAIN(TestZr5Com)
#include "tst_zr5com.moc"

#include "SimIspProgrammer.h"

#include <QTest>

using Fault = SimIspProgrammer::Fault;

namespace {
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// A message as the host frames it: start, sequence, size, token, body, XOR.
QByteArray message(int sequence, const QByteArray& body)
{
    QByteArray m = bytes({0x1b, sequence, int(body.size() >> 8), int(body.size() & 0xff), 0x0e});
    m += body;
    char sum = 0;
    for (const char c : m)
        sum ^= c;
    return m + sum;
}

const QByteArray kSignOn = bytes({0x01});
const QByteArray kSignedOn = bytes({0x01, 0x00, 0x08}) + "STK500_2";
// Programming enable as avrdude sends it for the ATmega644P: timeout,
// delays, 32 sync loops, poll value 0x53 at byte 3 of "AC 53 00 00".
const QByteArray kEnter =
    bytes({0x10, 0xc8, 0x64, 0x19, 0x20, 0x00, 0x53, 0x03, 0xac, 0x53, 0x00, 0x00});

// The host's side of a programming session, message by message.
struct Host
{
    explicit Host(Fault fault = Fault::None) : isp(fault) {}

    // Sends one body and returns the body of the one answer, after checking
    // its frame: same sequence number, size, token and checksum.
    QByteArray ask(const QByteArray& body)
    {
        ++sequence;
        const QByteArray answer = isp.feed(message(sequence, body));
        if (answer.size() < 6 || quint8(answer.at(0)) != 0x1b ||
            quint8(answer.at(1)) != quint8(sequence) || answer.at(4) != 0x0e)
            return "bad frame";
        const int size = (quint8(answer.at(2)) << 8) | quint8(answer.at(3));
        if (answer.size() != 6 + size)
            return "bad size";
        char sum = 0;
        for (const char c : answer)
            sum ^= c;
        if (sum != 0)
            return "bad checksum";
        return answer.mid(5, size);
    }
    // A fuse or lock write: the command and the chip's four instruction bytes.
    QByteArray instruction(int command, std::initializer_list<int> spi)
    {
        return ask(bytes({command}) + bytes(spi));
    }
    // The byte a read instruction returned (byte 4 of its four), or -1 when
    // the answer was no success.
    int readByte(int command, std::initializer_list<int> spi)
    {
        const QByteArray a = ask(bytes({command, 4}) + bytes(spi));
        return a.size() == 4 && a.at(1) == 0 && a.at(3) == 0 ? quint8(a.at(2)) : -1;
    }
    void loadAddress(quint32 address)
    {
        ask(bytes({0x06, int(address >> 24), int((address >> 16) & 0xff),
                   int((address >> 8) & 0xff), int(address & 0xff)}));
    }
    // Page-mode write of one block with the page write at its end.
    QByteArray program(bool flash, const QByteArray& data)
    {
        const QByteArray head = flash ? bytes({0x13, 0, 0, 0xa1, 6, 0x40, 0x4c, 0x20, 0, 0})
                                      : bytes({0x15, 0, 0, 0xc1, 10, 0xc1, 0xc2, 0xa0, 0, 0});
        QByteArray body = head + data;
        body[1] = char(data.size() >> 8);
        body[2] = char(data.size() & 0xff);
        return ask(body);
    }
    QByteArray read(bool flash, int count)
    {
        const QByteArray a =
            ask(bytes({flash ? 0x14 : 0x16, count >> 8, count & 0xff, flash ? 0x20 : 0xa0}));
        return a.size() == count + 3 ? a.mid(2, count) : "failed: " + a.toHex();
    }
    QByteArray signature()
    {
        QByteArray s;
        for (int i = 0; i < 3; ++i)
            s.append(char(readByte(0x1b, {0x30, 0, i, 0})));
        return s;
    }

    SimIspProgrammer isp;
    int sequence = 0;
};

QByteArray pattern(int size, int seed)
{
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char((i * 37 + seed) & 0xff));
    return data;
}
} // namespace

// The ISP programmer of the simulator: its message framing, and a session
// with the board's controller behind it, faults included.
class TstSimIspProgrammer : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void parameters();
    void sessionProgramsAndReadsTheChip();
    void chipEraseKeepsEepromUnderEesave();
    void faults_data();
    void faults();
};

void TstSimIspProgrammer::framing_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("sign-on") << message(1, kSignOn) << message(1, kSignedOn);
    QTest::newRow("sequence number repeated") << message(0xfe, kSignOn) << message(0xfe, kSignedOn);
    QTest::newRow("noise before the start byte")
        << bytes({0x00, 0xff, 0x0e}) + message(2, kSignOn) << message(2, kSignedOn);
    QTest::newRow("wrong checksum: checksum error answer")
        << message(3, kSignOn).chopped(1) + char(0x55) << message(3, bytes({0xb0, 0xc1}));
    QTest::newRow("wrong token: dropped, the next message answered")
        << bytes({0x1b, 4, 0, 1, 0x0f, 0x01, 0x00}) + message(5, kSignOn) << message(5, kSignedOn);
    QTest::newRow("empty body: dropped")
        << bytes({0x1b, 6, 0, 0, 0x0e, 0x15}) + message(7, kSignOn) << message(7, kSignedOn);
    QTest::newRow("body beyond 275 bytes: dropped")
        << bytes({0x1b, 8, 0x01, 0x14, 0x0e}) + message(9, kSignOn) << message(9, kSignedOn);
    QTest::newRow("two messages: two answers in order")
        << message(10, kSignOn) + message(11, bytes({0x03, 0x90}))
        << message(10, kSignedOn) + message(11, bytes({0x03, 0x00, 0x02}));
    QTest::newRow("unknown command")
        << message(12, bytes({0x7f, 1, 2})) << message(12, bytes({0x7f, 0xc9}));
    QTest::newRow("command too short for its fields")
        << message(13, bytes({0x06, 0x00})) << message(13, bytes({0x06, 0xc0}));
}

void TstSimIspProgrammer::framing()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    SimIspProgrammer whole;
    QCOMPARE(whole.feed(input).toHex(' '), expected.toHex(' '));
    // Bytes come from a serial line in any portions.
    SimIspProgrammer byByte;
    QByteArray answers;
    for (const char c : input)
        answers += byByte.feed(QByteArray(1, c));
    QCOMPARE(answers.toHex(' '), expected.toHex(' '));
}

void TstSimIspProgrammer::parameters()
{
    Host host;
    QCOMPARE(host.ask(bytes({0x03, 0x91})), bytes({0x03, 0x00, 0x02}));
    QCOMPARE(host.ask(bytes({0x03, 0x92})), bytes({0x03, 0x00, 10}));
    QCOMPARE(host.ask(bytes({0x03, 0x94})), bytes({0x03, 0x00, 50})); // 5.0 V
    // The bit clock that -B sets is kept.
    QCOMPARE(host.ask(bytes({0x02, 0x98, 0x64})), bytes({0x02, 0x00}));
    QCOMPARE(host.ask(bytes({0x03, 0x98})), bytes({0x03, 0x00, 0x64}));
    QCOMPARE(host.ask(bytes({0x03, 0x42})), bytes({0x03, 0xc0}));
}

void TstSimIspProgrammer::sessionProgramsAndReadsTheChip()
{
    Host host;
    // Nothing is read before programming is enabled: the chip only echoes
    // the instruction's third byte.
    QCOMPARE(host.signature(), bytes({0, 1, 2}));
    QCOMPARE(host.ask(kEnter), bytes({0x10, 0x00}));
    QCOMPARE(host.signature(), bytes({0x1e, 0x96, 0x0a}));

    // Fuses as production writes them, read back where avrdude reads them.
    for (const auto& [write, value] : {std::pair{0xa0, 0xf7}, {0xa8, 0xd2}, {0xa4, 0xfc}})
        QCOMPARE(host.instruction(0x17, {0xac, write, 0, value}).left(3), bytes({0x17, 0, 0}));
    QCOMPARE(host.readByte(0x18, {0x50, 0x00, 0, 0}), 0xf7);
    QCOMPARE(host.readByte(0x18, {0x58, 0x08, 0, 0}), 0xd2);
    QCOMPARE(host.readByte(0x18, {0x50, 0x08, 0, 0}), 0xfc);

    // Two flash pages from word address 0x80 (byte 0x100) on.
    QCOMPARE(host.ask(bytes({0x12, 55, 0, 0xac, 0x80, 0, 0})), bytes({0x12, 0x00}));
    const QByteArray page1 = pattern(256, 1);
    const QByteArray page2 = pattern(256, 2);
    host.loadAddress(0x80);
    QCOMPARE(host.program(true, page1), bytes({0x13, 0x00}));
    QCOMPARE(host.program(true, page2), bytes({0x13, 0x00}));
    host.loadAddress(0x80);
    QCOMPARE(host.read(true, 256), page1);
    QCOMPARE(host.read(true, 256), page2);
    QCOMPARE(host.isp.target().flash().mid(0x100, 512), page1 + page2);
    QCOMPARE(host.isp.target().flash().left(0x100), QByteArray(0x100, '\xff'));

    // A page write only clears bits: without an erase, zeros stay.
    host.loadAddress(0x80);
    host.program(true, QByteArray(256, '\xf0'));
    host.loadAddress(0x80);
    QCOMPARE(quint8(host.read(true, 2).at(0)), quint8(page1.at(0) & 0xf0));

    // EEPROM in pages of 8 bytes, byte addresses.
    const QByteArray eeprom = pattern(16, 3);
    host.loadAddress(0x10);
    QCOMPARE(host.program(false, eeprom.left(8)), bytes({0x15, 0x00}));
    QCOMPARE(host.program(false, eeprom.mid(8)), bytes({0x15, 0x00}));
    host.loadAddress(0x10);
    QCOMPARE(host.read(false, 16), eeprom);
    QCOMPARE(host.isp.target().eeprom().mid(0x10, 16), eeprom);

    // Lock bits: only cleared; the unused two read 1.
    host.instruction(0x19, {0xac, 0xe0, 0, 0x2f});
    QCOMPARE(host.readByte(0x1a, {0x58, 0x00, 0, 0}), 0xef);
    host.instruction(0x19, {0xac, 0xe0, 0, 0xff});
    QCOMPARE(host.readByte(0x1a, {0x58, 0x00, 0, 0}), 0xef);

    QCOMPARE(host.ask(bytes({0x11, 1, 1})), bytes({0x11, 0x00}));
    QVERIFY(!host.isp.target().programmingEnabled());
}

void TstSimIspProgrammer::chipEraseKeepsEepromUnderEesave()
{
    for (const bool eesave : {false, true}) {
        Host host;
        host.ask(kEnter);
        host.instruction(0x17, {0xac, 0xa8, 0, eesave ? 0xd2 : 0xda});
        host.loadAddress(0);
        host.program(true, pattern(256, 4));
        host.loadAddress(0);
        host.program(false, pattern(8, 5));
        host.instruction(0x19, {0xac, 0xe0, 0, 0x2f});
        host.ask(bytes({0x12, 55, 0, 0xac, 0x80, 0, 0}));
        QCOMPARE(host.isp.target().flash().left(256), QByteArray(256, '\xff'));
        QCOMPARE(host.isp.target().eeprom().left(8),
                 eesave ? pattern(8, 5) : QByteArray(8, '\xff'));
        QCOMPARE(host.isp.target().lockBits(), quint8(0xff));
    }
}

void TstSimIspProgrammer::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("enters");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("readsBack");
    QTest::newRow("none") << Fault::None << true << bytes({0x1e, 0x96, 0x0a}) << true;
    QTest::newRow("no target") << Fault::NoTarget << false << bytes({0, 0, 0}) << false;
    QTest::newRow("wrong signature")
        << Fault::WrongSignature << true << bytes({0x1e, 0x95, 0x0f}) << true;
    QTest::newRow("verify error") << Fault::VerifyError << true << bytes({0x1e, 0x96, 0x0a})
                                  << false;
}

void TstSimIspProgrammer::faults()
{
    QFETCH(Fault, fault);
    QFETCH(bool, enters);
    QFETCH(QByteArray, signature);
    QFETCH(bool, readsBack);
    Host host(fault);
    QCOMPARE(host.ask(kEnter), bytes({0x10, enters ? 0x00 : 0xc0}));
    QCOMPARE(host.signature(), signature);
    const QByteArray data = pattern(256, 6);
    host.loadAddress(0);
    host.program(true, data);
    host.loadAddress(0);
    const QByteArray back = host.read(true, 256);
    QCOMPARE(back == data, readsBack);
    if (fault == Fault::VerifyError) {
        // One byte, the first programmed, and only bit 0 of it.
        QCOMPARE(back.mid(1), data.mid(1));
        QCOMPARE(quint8(back.at(0)), quint8(data.at(0) ^ 0x01));
    }
}

QTEST_GUILESS_MAIN(TstSimIspProgrammer)
#include "tst_simispprogrammer.moc"

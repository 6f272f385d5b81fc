/*
 * TBlockTransfer is tested over a scripted link against FlashBoard, a board whose every reply
 * arrives 2 ms of simulated time after the bytes that caused it. FlashBoard gathers CR-ended
 * commands, answers "253?" with "253=1" and echoes the others with " ok". After a DFX command it
 * takes 132-byte packets, answering each as its answer function says, until an EOT at a packet
 * boundary. Each test builds a fresh link, board and transfer in init, so the packets, commands
 * and console lines it checks hold only that test's traffic.
 */
#include "D2xxLibrary.h"
#include "EZr5Error.h"
#include "FakeClock.h"
#include "RecordingHost.h"
#include "ScriptedBackend.h"
#include "ScriptedDevice.h"
#include "ScriptedPrompter.h"
#include "TBlockTransfer.h"
#include "TFileBuffer.h"
#include "TLink.h"
#include "TZr5Com.h"
#include "TestLink.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// A board that takes commands and the packet stream and answers each packet
// as the test says.
class FlashBoard
{
public:
    // Each answer is a single reply byte: ACK 0x06, NAK 0x15 or CAN 0x18. Garbage sends 'x', and
    // Silent sends nothing, so the sender waits.
    enum class Answer
    {
        Ack,
        Nak,
        Can,
        Silent,
        Garbage
    };

    explicit FlashBoard(ScriptedDevice& device, FakeClock& clock) : m_device(device), m_clock(clock)
    {
        device.onWrite = [this](const QByteArray& bytes) { take(bytes); };
    }

    // The argument is the 1-based count of packets received so far, retransmissions included. It
    // numbers transmissions, not blocks.
    std::function<Answer(int transmission)> answer = [](int) { return Answer::Ack; };
    QStringList commands;
    QList<QByteArray> packets; // every packet received, whole
    // Counts EOT bytes both inside a stream and outside one.
    int eots = 0;

private:
    void reply(const QByteArray& bytes) { m_device.schedule(bytes, m_clock.nowMs() + 2); }

    // Input is parsed one byte at a time, so commands and packets may be split across writes in
    // any way.
    void take(const QByteArray& bytes)
    {
        for (const char c : bytes) {
            if (m_streaming) {
                // An EOT counts only when no packet has been started. A 0x04 in the middle of a
                // packet is taken as data.
                if (m_packet.isEmpty() && c == 0x04) {
                    ++eots;
                    m_streaming = false;
                    reply(QByteArray(1, 0x06));
                    continue;
                }
                m_packet.append(c);
                // 132 bytes make one packet: 3 header bytes, 128 data bytes and 1 checksum byte,
                // as packetLayout checks.
                if (m_packet.size() == 132) {
                    packets << m_packet;
                    m_packet.clear();
                    switch (answer(int(packets.size()))) {
                    case Answer::Ack:
                        reply(QByteArray(1, 0x06));
                        break;
                    case Answer::Nak:
                        reply(QByteArray(1, 0x15));
                        break;
                    case Answer::Can:
                        reply(QByteArray(1, 0x18));
                        break;
                    case Answer::Garbage:
                        reply("x");
                        break;
                    case Answer::Silent:
                        break;
                    }
                }
                continue;
            }
            if (c == 0x04) { // an EOT outside a stream is still acknowledged
                ++eots;
                reply(QByteArray(1, 0x06));
                continue;
            }
            // Only '\r' ends a command, and every other byte is kept, including any '\n'.
            if (c != '\r') {
                m_line.append(c);
                continue;
            }
            commands << QString::fromLatin1(m_line);
            if (m_line == "253?")
                reply("253=1\r");
            else if (m_line.startsWith("DFX")) {
                reply(m_line + " ok\r");
                m_streaming = true;
            } else
                reply(m_line + " ok\r");
            m_line.clear();
        }
    }

    ScriptedDevice& m_device;
    FakeClock& m_clock;
    QByteArray m_line;
    QByteArray m_packet;
    bool m_streaming = false;
};
} // namespace

// The block transfer against a scripted flash board on simulated time.
class TestBlockTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void packetLayout_data();
    void packetLayout();
    void blockNumbersWrapAt256();
    void everyPacketRefused();
    void silentBoardCountsSyncErrors();
    void cancelledByTheBoard();
    void cancelDuringTheFirstBlock();
    void cancelBeforeTheEraseLeavesTheSlot();
    void cancelAfterTheEraseIsReportedOnce_data();
    void cancelAfterTheEraseIsReportedOnce();
    void commandsForTheSlot_data();
    void commandsForTheSlot();
    void missingAndOversizedFiles();
    void retriedBlockThenSuccess();

private:
    QString file(const QByteArray& bytes);

    std::unique_ptr<TestLink> m_t;
    std::shared_ptr<ScriptedDevice> m_device;
    std::unique_ptr<FlashBoard> m_board;
    ScriptedPrompter m_prompter;
    std::unique_ptr<TFileBuffer> m_buffer;
    std::unique_ptr<TBlockTransfer> m_transfer;
    // The folder is shared by all tests of a run. m_files keeps growing, so each image written
    // gets a new name.
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestBlockTransfer::init()
{
    m_device = std::make_shared<ScriptedDevice>();
    m_t = std::make_unique<TestLink>(std::make_shared<ScriptedBackend>(m_device));
    m_board = std::make_unique<FlashBoard>(*m_device, m_t->clock);
    // The prompter is reset so that messages from an earlier test are not counted.
    m_prompter = ScriptedPrompter();
    m_buffer = std::make_unique<TFileBuffer>();
    m_transfer = std::make_unique<TBlockTransfer>(*m_t->com, m_t->host, m_prompter, *m_buffer);
    QVERIFY(m_t->open());
}

void TestBlockTransfer::cleanup()
{
    // The transfer was built on the link's com and host, so it is destroyed before the link.
    m_transfer.reset();
    m_t.reset();
}

QString TestBlockTransfer::file(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QString("image%1.dat").arg(++m_files));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

void TestBlockTransfer::packetLayout_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("packets");
    QTest::newRow("128 bytes, one packet") << 128 << 1;
    QTest::newRow("129 bytes, two packets") << 129 << 2;
}

void TestBlockTransfer::packetLayout()
{
    QFETCH(int, size);
    QFETCH(int, packets);
    // An earlier, longer image left 0xAA in the buffer.
    m_transfer->TransferFile(file(QByteArray(512, char(0xAA))), 3);
    // Only the second image's packets are checked below.
    m_board->packets.clear();
    QByteArray image;
    // Byte i holds i*7 modulo 256, so the two 128-byte blocks differ from each other.
    for (int i = 0; i < size; ++i)
        image.append(char(i * 7));
    m_transfer->TransferFile(file(image), 3);

    QCOMPARE(int(m_board->packets.size()), packets);
    for (int k = 0; k < packets; ++k) {
        const QByteArray p = m_board->packets[k];
        QCOMPARE(quint8(p[0]), quint8(0x01));
        QCOMPARE(quint8(p[1]), quint8(k));
        // The block number starts at 0 for the first block and is followed by its ones'
        // complement. For example, block 1 gives 1 and 254.
        QCOMPARE(quint8(p[2]), quint8(255 - k));
        QByteArray expected = image.mid(k * 128, 128);
        // The short last block is padded with whatever the buffer still held, here the 0xAA left
        // by the 512-byte image. For 129 bytes, block 1 holds image[128] and then 127 bytes of
        // 0xAA.
        expected += QByteArray(128 - expected.size(), char(0xAA));
        QCOMPARE(p.mid(3, 128), expected);
        // The checksum is the 8-bit wrapping sum of the 128 data bytes only, without the header.
        quint8 sum = 0;
        for (char c : expected)
            sum = quint8(sum + quint8(c));
        QCOMPARE(quint8(p[131]), sum);
    }
    QVERIFY(m_t->host.lines.contains(QString("Packets sent: %1").arg(packets)));
    QCOMPARE(m_t->host.progress, 0);
    // Every progress run of an image counts blocks of 128 bytes.
    QVERIFY(!m_t->host.progressUnits.isEmpty());
    for (const QString& unit : m_t->host.progressUnits)
        QCOMPARE(unit, QString("blocks/128"));
    QVERIFY(m_prompter.messages.isEmpty());
}

void TestBlockTransfer::blockNumbersWrapAt256()
{
    m_board->commands.clear();
    // Open the stream first, then send block 256 alone.
    m_t->com->SendCommand("DFX 1=0!", 200);
    // Only the block byte wraps: 256 goes out as 0 with complement 255, while the text keeps the
    // full number.
    const auto result = m_transfer->SendPacket(256);
    QCOMPARE(result.text, QStringLiteral("Packet: 256"));
    QCOMPARE(quint8(m_board->packets[0][1]), quint8(0));
    QCOMPARE(quint8(m_board->packets[0][2]), quint8(255));
}

void TestBlockTransfer::everyPacketRefused()
{
    m_board->answer = [](int) { return FlashBoard::Answer::Nak; };
    m_transfer->TransferFile(file(QByteArray(300, 'z')), 2);
    // 4 tries of 5 transmissions of the first block, in each of 6 attempts.
    QCOMPARE(int(m_board->packets.size()), 6 * 20);
    // Each attempt warns three times, for retries 1 to 3, then reports out of sync on its fourth
    // try. Six attempts give 18 warnings.
    QCOMPARE(int(m_t->host.lines.filter("Xmodem Packet Retry").size()), 6 * 3);
    // The slice starts at index 1 because the first console line comes before the retries.
    const QStringList firstAttempt = m_t->host.lines.mid(1, 4);
    QCOMPARE(
        firstAttempt,
        (QStringList{"##### Warning: Xmodem Packet Retry 1", "##### Warning: Xmodem Packet Retry 2",
                     "##### Warning: Xmodem Packet Retry 3",
                     "##### Error: Xmodem Out of sync at Packet 0 - will retry #1"}));
    QVERIFY(
        m_t->host.lines.contains("##### Error: Xmodem Out of sync at Packet 0 - will retry #6"));
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages[0].text,
             QStringLiteral("Retry count 5 exceeded. Please check "
                            "connection\nor run ZR5 repair utility if FUBAR."));
    // A refusal is not a counted error.
    QCOMPARE(m_t->com->ErrorCount(), 0);
}

void TestBlockTransfer::silentBoardCountsSyncErrors()
{
    m_t->com->SendCommand("DFX 1=0!", 200);
    m_board->answer = [](int) { return FlashBoard::Answer::Silent; };
    const qint64 t0 = m_t->clock.nowMs();
    const auto result = m_transfer->SendPacket(0);
    QCOMPARE(result.status, TBlockTransfer::PacketStatus::OutOfSync);
    QCOMPARE(result.text, QStringLiteral("Out of sync at Packet 0"));
    QCOMPARE(m_t->com->ErrorKind(), TErrorKind::SyncErr);
    // Each of the five silent transmissions counts one sync error.
    QCOMPARE(m_t->com->ErrorCount(), 5);
    const qint64 took = m_t->clock.nowMs() - t0;
    // Each unanswered transmission takes between 520 and 523 ms of simulated time.
    QVERIFY2(took >= 5 * 520 && took <= 5 * 523, qPrintable(QString::number(took)));
}

void TestBlockTransfer::cancelledByTheBoard()
{
    m_t->com->SendCommand("DFX 1=0!", 200);
    m_board->answer = [](int) { return FlashBoard::Answer::Can; };
    const auto result = m_transfer->SendPacket(4);
    QCOMPARE(result.text, QStringLiteral("Canceled by remote"));
    QCOMPARE(m_t->com->ErrorKind(), TErrorKind::CancelErr);
    // A CAN reply ends the packet at once, with no retransmission.
    QCOMPARE(m_board->packets.size(), 1);
}

void TestBlockTransfer::cancelDuringTheFirstBlock()
{
    // The click is handled at the busy flash after the first block.
    m_t->host.onFlash = [this] {
        // The cancel waits until a packet has arrived, so exactly one block goes out before it
        // takes effect.
        if (!m_board->packets.isEmpty())
            m_t->host.cancelFlag = 1;
    };
    m_transfer->TransferFile(file(QByteArray(4096, 'c')), 5);
    QCOMPARE(m_board->packets.size(), 1);
    QVERIFY(m_t->host.lines.contains("##### Warning: Process cancelled by user"));
    QVERIFY(m_t->host.lines.filter("Packets sent").isEmpty());
    QVERIFY(m_prompter.messages.isEmpty());
    // Even after the cancel, the open stream is ended with one EOT.
    QCOMPARE(m_board->eots, 1);
}

// Cancelled while the board is awaited, before anything was erased: the slot
// keeps its image, since nothing would take its place.
void TestBlockTransfer::cancelBeforeTheEraseLeavesTheSlot()
{
    // The cancel happens at the first busy flash, so only the "253?" query has gone out and no
    // erase or stream command follows.
    m_t->host.onFlash = [this] { m_t->host.cancelFlag = 1; };
    const auto outcome = m_transfer->TransferFile(file(QByteArray(4096, 'c')), 5);
    QCOMPARE(outcome, TBlockTransfer::Outcome::Cancelled);
    QCOMPARE(m_board->commands, QStringList{"253?"});
    QVERIFY(m_board->packets.isEmpty());
    QCOMPARE(m_t->host.lines, QStringList{"##### Warning: Process cancelled by user"});
    QCOMPARE(m_t->host.progress, 0);
}

// Cancelled while the board is awaited after the erase: the wait says so,
// the stream that was opened is ended, and the user reads it once.
void TestBlockTransfer::cancelAfterTheEraseIsReportedOnce_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("commands");
    // A slot number goes into both DFE and DFX as "1=slot". Slot -1, the FPGA configuration,
    // becomes "DFE 2=0!" and "DFX 0=0!". The second "253?" follows the erase, and the DFX stream
    // it opens is then closed by a single EOT with no packets.
    QTest::newRow("slot") << 5 << QStringList{"253?", "DFS=0!", "DFE 1=5!", "253?", "DFX 1=5!"};
    QTest::newRow("FPGA configuration")
        << -1 << QStringList{"253?", "DFS=0!", "DFE 2=0!", "253?", "DFX 0=0!"};
}

void TestBlockTransfer::cancelAfterTheEraseIsReportedOnce()
{
    QFETCH(int, slot);
    QFETCH(QStringList, commands);
    m_t->host.onFlash = [this] {
        // The cancel waits until an erase command has been seen.
        if (!m_board->commands.filter("DFE").isEmpty())
            m_t->host.cancelFlag = 1;
    };
    const auto outcome = m_transfer->TransferFile(file(QByteArray(4096, 'c')), slot);
    QCOMPARE(outcome, TBlockTransfer::Outcome::Cancelled);
    QCOMPARE(m_board->commands, commands);
    QVERIFY(m_board->packets.isEmpty());
    QCOMPARE(m_board->eots, 1);
    QCOMPARE(m_t->host.lines.count("##### Warning: Process cancelled by user"), 1);
    QVERIFY(m_t->host.lines.filter("Packets sent").isEmpty());
    QVERIFY(m_prompter.messages.isEmpty());
}

void TestBlockTransfer::commandsForTheSlot_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("slot 11") << 11 << QStringList{"DFS=0!", "DFE 1=11!", "DFX 1=11!"};
    QTest::newRow("FPGA configuration") << -1 << QStringList{"DFS=0!", "DFE 2=0!", "DFX 0=0!"};
}

void TestBlockTransfer::commandsForTheSlot()
{
    QFETCH(int, slot);
    QFETCH(QStringList, commands);
    m_transfer->TransferFile(file(QByteArray(10, 'q')), slot);
    QStringList seen = m_board->commands;
    // The "253?" polls are dropped so that only the slot's erase and stream commands are compared,
    // whatever the number of polls.
    seen.removeAll("253?");
    QCOMPARE(seen, commands);
}

void TestBlockTransfer::missingAndOversizedFiles()
{
    const QString missing = m_dir.filePath("nothing.bit");
    m_transfer->TransferFile(missing, 1);
    QCOMPARE(m_t->host.lines, QStringList{"##### Warning: File " + missing + " not found"});

    const QString big = m_dir.filePath("big.bit");
    QFile f(big);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One byte more than the buffer holds, which the message calls 4 MiB.
    QVERIFY(f.resize(TFileBuffer::kSize + 1));
    f.close();
    m_t->host.lines.clear();
    m_transfer->TransferFile(big, -1);
    QCOMPARE(m_t->host.lines.size(), 1);
    QVERIFY(m_t->host.lines[0].startsWith("##### Error: File " + big + " is larger than 4 MiB"));
    // Neither the missing file nor the oversized one sent a single byte to the board.
    QVERIFY(m_device->written.isEmpty());
    // Read directly, a missing file throws EZr5Error, while TransferFile above reports the same
    // case as one warning line.
    QVERIFY_THROWS_EXCEPTION(EZr5Error, m_transfer->ReadFileToBuffer(missing));
}

void TestBlockTransfer::retriedBlockThenSuccess()
{
    // The second block gets a garbled answer twice, then goes through.
    m_board->answer = [](int n) {
        // Transmissions 2 and 3 are the second block's first two sends, and the fourth is
        // acknowledged. The two blocks thus take four packets, and each garbled reply counts one
        // error.
        return n == 2 || n == 3 ? FlashBoard::Answer::Garbage : FlashBoard::Answer::Ack;
    };
    m_transfer->TransferFile(file(QByteArray(256, 'r')), 0);
    QCOMPARE(int(m_board->packets.size()), 4);
    QVERIFY(m_t->host.lines.filter("Retry").isEmpty()); // within one try of five transmissions
    QCOMPARE(m_t->com->ErrorCount(), 2);
    QVERIFY(m_t->host.lines.contains("Packets sent: 2"));
    QVERIFY(m_prompter.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestBlockTransfer)
#include "tst_blocktransfer.moc"

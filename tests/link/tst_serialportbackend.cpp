#include "D2xxLibrary.h"
#include "D2xxPort.h"
#include "FakeClock.h"
#include "FakeUsbTree.h"
#include "PseudoTerminal.h"
#include "SerialPortBackend.h"
#include "TermiosPort.h"
#include "UsbSerialPorts.h"
#include "tftdichip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// USB-serial ttys found in a made-up sysfs tree, and real pseudo-terminals
// standing in for cables: listing, exclusive open, raw line settings, queue
// status, purge direction and a line that hangs up.
class TestSerialPortBackend : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void listsUsbTtysFromSysfsThenExtraPorts();
    void openIsExclusive();
    void cablesSharingASerialNumberStayApart_data();
    void cablesSharingASerialNumberStayApart();
    void lineSettingsReachTheTty_data();
    void lineSettingsReachTheTty();
    void dataCharacteristicsFlags_data();
    void dataCharacteristicsFlags();
    void bytesBothWaysAndQueueStatus();
    void purgeReceiveKeepsSentBytes_data();
    void purgeReceiveKeepsSentBytes();
    void hangUpSigns_data();
    void hangUpSigns();
    void hangUpIsSeenAtOnce_data();
    void hangUpIsSeenAtOnce();
    void latencyTimerOfUsbSerialCables_data();
    void programmersWithNamesAndStableLinks();
    void signatureFollowsPlugAndPull();
    void latencyTimerOfUsbSerialCables();

private:
    static void makeUsbTty(const QString& sys, const QString& name, const QString& usbPath,
                           const QByteArray& vid, const QByteArray& pid, const QByteArray& serial,
                           const QByteArray& product);
    QList<int> m_fds;
};

void TestSerialPortBackend::cleanup()
{
    D2xxLibrary::instance().clearBackends();
    for (int fd : m_fds)
        ::close(fd);
    m_fds.clear();
}

void TestSerialPortBackend::makeUsbTty(const QString& sys, const QString& name,
                                       const QString& usbPath, const QByteArray& vid,
                                       const QByteArray& pid, const QByteArray& serial,
                                       const QByteArray& product)
{
    QVERIFY(MakeUsbTty(sys, name, usbPath, vid, pid, serial, product));
}

void TestSerialPortBackend::listsUsbTtysFromSysfsThenExtraPorts()
{
    QTemporaryDir tmp;
    const QString sys = tmp.path() + "/sys";
    makeUsbTty(sys, "ttyUSB10", "1-3", "0403", "6001", "A50285BI", "FT232R USB UART");
    makeUsbTty(sys, "ttyUSB2", "1-2", "0403", "6015", "DN0123XY", "ZR5 USB Extension");
    makeUsbTty(sys, "ttyUSB3", "1-4", "067b", "2303", QByteArray(), QByteArray());
    QDir().mkpath(sys + "/class/tty/ttyS0");   // not a USB-serial tty
    QDir().mkpath(sys + "/class/tty/ttyACM0"); // a modem-class device, not a cable

    SerialPortBackend backend({"/tmp/zr5", "/dev/ttyS4"}, sys, tmp.path() + "/dev");
    const QList<d2xx::DeviceInfo> list = backend.devices();
    QCOMPARE(list.size(), 5);
    // FTDI converters first; each group in the numeric order of the ttys,
    // not the order of their names as text.
    QCOMPARE(list[0].serialNumber, QByteArray("DN0123XY"));
    QCOMPARE(list[0].description, QByteArray("ZR5 USB Extension"));
    QCOMPARE(list[0].path, tmp.path() + "/dev/ttyUSB2");
    QCOMPARE(list[0].id, quint32(0x04036015));
    QCOMPARE(list[1].serialNumber, QByteArray("A50285BI"));
    QCOMPARE(list[1].deviceType, d2xx::DeviceType232R);
    QCOMPARE(list[2].serialNumber, QByteArray("ttyUSB3"));
    QCOMPARE(list[2].description, QByteArray("USB serial ttyUSB3"));
    QCOMPARE(list[2].id, quint32(0x067b2303));
    QCOMPARE(list[3].serialNumber, QByteArray("PORT1"));
    QCOMPARE(list[3].description, QByteArray("/tmp/zr5"));
    QCOMPARE(list[3].path, QStringLiteral("/tmp/zr5"));
    QCOMPARE(list[4].serialNumber, QByteArray("PORT2"));

    // An empty system lists only the extra ports.
    SerialPortBackend bare({}, tmp.path() + "/nothing", tmp.path() + "/dev");
    QVERIFY(bare.devices().isEmpty());
}

void TestSerialPortBackend::cablesSharingASerialNumberStayApart_data()
{
    QTest::addColumn<QByteArray>("firstSerial");
    QTest::addColumn<QByteArray>("secondSerial");
    // Clone cables often carry one and the same serial number.
    QTest::newRow("the same serial number") << QByteArray("A50285BI") << QByteArray("A50285BI");
    // Only 15 characters fit a device list entry.
    QTest::newRow("the same first 15 characters")
        << QByteArray("0123456789ABCDEF-1") << QByteArray("0123456789ABCDEF-2");
}

// Each cable is listed under a serial number of its own, and choosing the
// second one opens the second one, not the first with the same number.
void TestSerialPortBackend::cablesSharingASerialNumberStayApart()
{
    QFETCH(QByteArray, firstSerial);
    QFETCH(QByteArray, secondSerial);
    QTemporaryDir tmp;
    const QString sys = tmp.path() + "/sys";
    const QString dev = tmp.path() + "/dev";
    QVERIFY(QDir().mkpath(dev));
    for (int n = 0; n < 2; ++n) {
        const PseudoTerminal pty = PseudoTerminal::Open();
        QVERIFY(pty.master >= 0);
        m_fds << pty.master;
        QVERIFY(QFile::link(pty.slave, dev + QString("/ttyUSB%1").arg(n)));
        makeUsbTty(sys, QString("ttyUSB%1").arg(n), QString("1-%1").arg(n + 2), "0403", "6001",
                   n == 0 ? firstSerial : secondSerial, "FT232R USB UART");
    }
    auto backend = std::make_shared<SerialPortBackend>(QStringList{}, sys, dev);
    const QList<d2xx::DeviceInfo> list = backend->devices();
    QCOMPARE(list.size(), 2);
    QVERIFY(list[0].serialNumber != list[1].serialNumber);
    for (const d2xx::DeviceInfo& info : list) {
        QVERIFY(info.serialNumber.size() <= 15);
        QVERIFY(firstSerial.startsWith(info.serialNumber.left(8)));
    }
    // The numbers stay the same from one listing to the next.
    QCOMPARE(backend->devices()[1].serialNumber, list[1].serialNumber);

    D2xxLibrary::instance().addBackend(backend);
    tftdichip second;
    QVERIFY(second.openDeviceBySerial(QString::fromLatin1(list[1].serialNumber)));
    QCOMPARE(second.devicePath(), dev + "/ttyUSB1");
    tftdichip first;
    QVERIFY(first.openDeviceBySerial(QString::fromLatin1(list[0].serialNumber)));
    QCOMPARE(first.devicePath(), dev + "/ttyUSB0");
    first.closeDevice();
    second.closeDevice();
}

void TestSerialPortBackend::openIsExclusive()
{
    const PseudoTerminal pty = PseudoTerminal::Open();
    QVERIFY(pty.master >= 0);
    m_fds << pty.master;
    D2xxLibrary::instance().addBackend(std::make_shared<SerialPortBackend>(QStringList{pty.slave}));

    tftdichip first;
    QVERIFY(first.isPresentBySerial("PORT1"));
    QVERIFY(first.openDeviceBySerial("PORT1"));
    QCOMPARE(first.devicePath(), pty.slave);
    tftdichip second;
    QVERIFY(!second.isPresentBySerial("PORT1"));
    QVERIFY(!second.openDeviceBySerial("PORT1"));
    first.closeDevice();
    QVERIFY(second.openDeviceBySerial("PORT1"));
    second.closeDevice();
    QVERIFY(!second.openDeviceBySerial("PORT9"));
}

void TestSerialPortBackend::lineSettingsReachTheTty_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("flow");
    QTest::addColumn<int>("cflagSet");
    QTest::addColumn<int>("cflagClear");
    QTest::newRow("board line 57600 1 stop bit, no flow control")
        << int(fBaud57600) << int(B57600) << int(fStopBits1) << int(fFlowNone) << 0
        << int(CSTOPB | CRTSCTS);
    QTest::newRow("9600 2 stop bits, hardware flow")
        << int(fBaud9600) << int(B9600) << int(fStopBits2) << int(fFlowRTSCTS)
        << int(CSTOPB | CRTSCTS) << 0;
    QTest::newRow("921600") << int(fBaud921600) << int(B921600) << int(fStopBits1) << int(fFlowNone)
                            << 0 << int(CSTOPB);
}

void TestSerialPortBackend::lineSettingsReachTheTty()
{
    QFETCH(int, baud);
    QFETCH(int, speed);
    QFETCH(int, stop);
    QFETCH(int, flow);
    QFETCH(int, cflagSet);
    QFETCH(int, cflagClear);
    const PseudoTerminal pty = PseudoTerminal::Open();
    QVERIFY(pty.master >= 0);
    m_fds << pty.master;
    // Opened before the exclusive open, so it can look at the settings after it.
    const int inspect = ::open(pty.slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    QVERIFY(inspect >= 0);
    m_fds << inspect;
    D2xxLibrary::instance().addBackend(std::make_shared<SerialPortBackend>(QStringList{pty.slave}));

    tftdichip chip;
    QVERIFY(chip.openDeviceBySerial("PORT1"));
    QVERIFY(chip.resetDevice());
    QVERIFY(chip.setBaudRate(static_cast<fBaudRate>(baud)));
    QVERIFY(chip.setDataCharacteristics(fBits8, static_cast<fStopBits>(stop), fParityNone));
    QVERIFY(chip.setFlowControl(static_cast<fFlowControl>(flow), 0, 0));
    termios tio{};
    QCOMPARE(::tcgetattr(inspect, &tio), 0);
    QCOMPARE(int(::cfgetospeed(&tio)), speed);
    QCOMPARE(int(::cfgetispeed(&tio)), speed);
    QCOMPARE(int(tio.c_cflag & cflagSet), cflagSet);
    QCOMPARE(int(tio.c_cflag & cflagClear), 0);
    // Raw: no echo, no line editing, no CR/LF translation.
    QCOMPARE(int(tio.c_lflag & (ECHO | ICANON | ISIG)), 0);
    QCOMPARE(int(tio.c_iflag & (ICRNL | INLCR | IXON)), 0);
    QCOMPARE(int(tio.c_oflag & OPOST), 0);
    chip.closeDevice();
}

void TestSerialPortBackend::dataCharacteristicsFlags_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("flags");
    QTest::newRow("8N1") << 8 << 0 << 0 << int(CS8);
    QTest::newRow("7E1") << 7 << 0 << 2 << int(CS7 | PARENB);
    QTest::newRow("8O2") << 8 << 2 << 1 << int(CS8 | PARENB | PARODD | CSTOPB);
    QTest::newRow("mark") << 8 << 0 << 3 << int(CS8 | PARENB | PARODD | CMSPAR);
    QTest::newRow("space") << 8 << 0 << 4 << int(CS8 | PARENB | CMSPAR);
}

void TestSerialPortBackend::dataCharacteristicsFlags()
{
    QFETCH(int, word);
    QFETCH(int, stop);
    QFETCH(int, parity);
    QFETCH(int, flags);
    const tcflag_t mask = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
    termios tio{};
    tio.c_cflag = mask | CREAD; // every old setting must go
    QCOMPARE(TermiosPort::applyDataCharacteristics(tio, quint8(word), quint8(stop), quint8(parity)),
             d2xx::Ok);
    QCOMPARE(int(tio.c_cflag & mask), flags);
    QVERIFY(tio.c_cflag & CREAD);
    QCOMPARE(TermiosPort::applyDataCharacteristics(tio, 9, 0, 0), d2xx::InvalidParameter);
    QCOMPARE(TermiosPort::applyDataCharacteristics(tio, 8, 1, 0), d2xx::InvalidParameter);
    QCOMPARE(TermiosPort::applyDataCharacteristics(tio, 8, 0, 5), d2xx::InvalidParameter);
}

void TestSerialPortBackend::bytesBothWaysAndQueueStatus()
{
    const PseudoTerminal pty = PseudoTerminal::Open();
    QVERIFY(pty.master >= 0);
    m_fds << pty.master;
    D2xxLibrary::instance().addBackend(std::make_shared<SerialPortBackend>(QStringList{pty.slave}));
    tftdichip chip;
    QVERIFY(chip.openDeviceBySerial("PORT1"));

    quint32 n = 0;
    QVERIFY(chip.write("253?\r", 5, n));
    QCOMPARE(n, quint32(5));
    char got[16] = {};
    QCOMPARE(::read(pty.master, got, sizeof got), ssize_t(5));
    QCOMPARE(QByteArray(got, 5), QByteArray("253?\r"));

    QCOMPARE(::write(pty.master, "253=1\r", 6), ssize_t(6));
    QVERIFY(chip.waitForReceive(1000));
    quint32 waiting = 0;
    QTRY_VERIFY((chip.getReceiveQueueStatus(waiting), waiting == 6));
    char reply[6];
    QVERIFY(chip.read(reply, 6, n));
    QCOMPARE(QByteArray(reply, int(n)), QByteArray("253=1\r")); // CR arrives untranslated
    QVERIFY(chip.getReceiveQueueStatus(waiting));
    QCOMPARE(waiting, quint32(0));
    chip.closeDevice();
}

void TestSerialPortBackend::purgeReceiveKeepsSentBytes_data()
{
    QTest::addColumn<QByteArray>("stale");
    QTest::addColumn<bool>("takenInBefore");
    QTest::newRow("nothing received") << QByteArray() << false;
    QTest::newRow("bytes already taken in") << QByteArray("stale\r") << true;
    // Still in the system's queue of the line, not yet asked for.
    QTest::newRow("bytes waiting on the line") << QByteArray("stale\r") << false;
}

void TestSerialPortBackend::purgeReceiveKeepsSentBytes()
{
    QFETCH(QByteArray, stale);
    QFETCH(bool, takenInBefore);
    const PseudoTerminal pty = PseudoTerminal::Open();
    QVERIFY(pty.master >= 0);
    m_fds << pty.master;
    D2xxLibrary::instance().addBackend(std::make_shared<SerialPortBackend>(QStringList{pty.slave}));
    tftdichip chip;
    QVERIFY(chip.openDeviceBySerial("PORT1"));

    quint32 waiting = 0;
    if (!stale.isEmpty()) {
        QCOMPARE(::write(pty.master, stale.constData(), size_t(stale.size())),
                 ssize_t(stale.size()));
        if (takenInBefore)
            QTRY_VERIFY((chip.getReceiveQueueStatus(waiting), waiting == quint32(stale.size())));
        else
            QVERIFY(chip.waitForReceive(1000));
    }
    quint32 n = 0;
    QVERIFY(chip.write("9998?\r", 6, n));
    QVERIFY(chip.purgeQueue(fReceiveQueue));
    QVERIFY(chip.getReceiveQueueStatus(waiting));
    QCOMPARE(waiting, quint32(0));
    char sent[16] = {};
    QCOMPARE(::read(pty.master, sent, sizeof sent), ssize_t(6));
    QCOMPARE(QByteArray(sent, 6), QByteArray("9998?\r"));
    chip.closeDevice();
}

void TestSerialPortBackend::hangUpSigns_data()
{
    QTest::addColumn<int>("readResult");
    QTest::addColumn<int>("readErrno");
    QTest::addColumn<int>("pollEvents");
    QTest::addColumn<bool>("hungUp");
    QTest::newRow("bytes came") << 5 << 0 << int(POLLIN) << false;
    // A raw tty with VMIN and VTIME 0 answers an idle line with 0.
    QTest::newRow("idle line, read returning 0") << 0 << 0 << 0 << false;
    QTest::newRow("idle line, EAGAIN") << -1 << EAGAIN << 0 << false;
    QTest::newRow("interrupted read") << -1 << EINTR << 0 << false;
    QTest::newRow("read returning 0, POLLHUP") << 0 << 0 << int(POLLIN | POLLHUP) << true;
    QTest::newRow("EAGAIN, POLLHUP") << -1 << EAGAIN << int(POLLHUP) << true;
    QTest::newRow("EIO") << -1 << EIO << 0 << true;
    QTest::newRow("EIO, POLLHUP") << -1 << EIO << int(POLLHUP) << true;
    QTest::newRow("POLLERR") << 0 << 0 << int(POLLERR) << true;
    QTest::newRow("POLLNVAL") << -1 << EAGAIN << int(POLLNVAL) << true;
}

void TestSerialPortBackend::hangUpSigns()
{
    QFETCH(int, readResult);
    QFETCH(int, readErrno);
    QFETCH(int, pollEvents);
    QFETCH(bool, hungUp);
    QCOMPARE(TermiosPort::hungUp(readResult, readErrno, short(pollEvents)), hungUp);
}

void TestSerialPortBackend::hangUpIsSeenAtOnce_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("idle line") << QByteArray();
    QTest::newRow("reply taken") << QByteArray("253=1");
}

void TestSerialPortBackend::hangUpIsSeenAtOnce()
{
    QFETCH(QByteArray, before);
    FakeClock clock;
    PseudoTerminal pty = PseudoTerminal::Open();
    QVERIFY(pty.master >= 0);
    D2xxLibrary::instance().addBackend(std::make_shared<SerialPortBackend>(QStringList{pty.slave}));
    tftdichip chip;
    QVERIFY(chip.openDeviceBySerial("PORT1"));
    quint32 waiting = 0;
    if (!before.isEmpty()) {
        QCOMPARE(::write(pty.master, before.constData(), size_t(before.size())),
                 ssize_t(before.size()));
        QTRY_VERIFY((chip.getReceiveQueueStatus(waiting), waiting == quint32(before.size())));
    }
    ::close(pty.master); // the cable is pulled
    const qint64 start = clock.nowMs();

    // Bytes taken before the hang-up can still be read; then the loss shows.
    if (!before.isEmpty()) {
        QVERIFY(chip.getReceiveQueueStatus(waiting));
        QCOMPARE(waiting, quint32(before.size()));
        QVERIFY(chip.waitForReceive(500));
        QByteArray got(before.size(), '\0');
        quint32 n = 0;
        QVERIFY(chip.read(got.data(), quint32(got.size()), n));
        QCOMPARE(got, before);
    }
    waiting = 7;
    QVERIFY(!chip.getReceiveQueueStatus(waiting));
    QCOMPARE(waiting, quint32(0));
    QVERIFY(!chip.waitForReceive(500));
    QVERIFY(!chip.waitForByte(500));
    // Reported, not waited out: no time passed on the program clock.
    QCOMPARE(clock.nowMs(), start);
    chip.closeDevice();
}

void TestSerialPortBackend::latencyTimerOfUsbSerialCables_data()
{
    QTest::addColumn<bool>("usbSerial");
    QTest::addColumn<bool>("timerFile");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QByteArray>("timerAfter");
    QTest::addColumn<QString>("note");
    QTest::newRow("lowered to 1 ms")
        << true << true << true << QByteArray("1") << "Latency timer of ttyUSB3: 1 ms";
    QTest::newRow("driver's default kept")
        << true << true << false << QByteArray("16")
        << "Latency timer of ttyUSB3: 16 ms (driver default kept)";
    QTest::newRow("driver without a timer file")
        << true << false << true << QByteArray() << "Latency timer of ttyUSB3: driver default";
    // A pseudo-terminal or built-in port: nothing is touched, nothing said.
    QTest::newRow("not a USB-serial tty") << false << true << true << QByteArray("16") << "";
}

void TestSerialPortBackend::latencyTimerOfUsbSerialCables()
{
    QFETCH(bool, usbSerial);
    QFETCH(bool, timerFile);
    QFETCH(bool, lower);
    QFETCH(QByteArray, timerAfter);
    QFETCH(QString, note);
    QTemporaryDir tmp;
    const QString sys = tmp.path() + "/sys", dev = tmp.path() + "/dev";
    makeUsbTty(sys, "ttyUSB3", "1-1", "0403", "6001", "A50285BI", "FT232R USB UART");
    const PseudoTerminal pty = PseudoTerminal::Open();
    m_fds << pty.master;
    QDir().mkpath(dev);
    QVERIFY(QFile::link(pty.slave, dev + "/ttyUSB3"));
    const QString driver = sys + (usbSerial ? "/bus/usb-serial/devices/ttyUSB3" : "/elsewhere");
    QDir().mkpath(driver);
    if (timerFile) {
        QFile timer(driver + "/latency_timer");
        QVERIFY(timer.open(QIODevice::WriteOnly));
        timer.write("16\n");
    }
    auto backend = std::make_shared<SerialPortBackend>(QStringList{}, sys, dev);
    backend->setLowLatency(lower);
    D2xxLibrary::instance().addBackend(backend);

    tftdichip chip;
    QVERIFY(chip.openDeviceBySerial("A50285BI"));
    QCOMPARE(chip.latencyNote(), note);
    QFile timer(driver + "/latency_timer");
    if (timer.open(QIODevice::ReadOnly))
        QCOMPARE(timer.readAll().trimmed(), timerAfter);
    else
        QVERIFY(timerAfter.isNull());
    chip.closeDevice();
    QCOMPARE(chip.latencyNote(), QString());
}

void TestSerialPortBackend::programmersWithNamesAndStableLinks()
{
    QTemporaryDir tmp;
    const QString sys = tmp.path() + "/sys", dev = tmp.path() + "/dev";
    makeUsbTty(sys, "ttyACM1", "1-2", "16c0", "2a9b", "0815", "USB ISP programmer");
    makeUsbTty(sys, "ttyACM0", "1-3", "2341", "0043", QByteArray(), QByteArray());
    makeUsbTty(sys, "ttyUSB0", "1-4", "0403", "6001", "A50285BI", "FT232R USB UART");
    QDir().mkpath(dev + "/serial/by-id");
    QVERIFY(QFile::link("../../ttyACM1", dev + "/serial/by-id/usb-ISP_programmer_0815-if00"));

    const QList<UsbSerialPorts::Port> acm = UsbSerialPorts(sys, dev).list("ttyACM");
    QCOMPARE(acm.size(), 2);
    QCOMPARE(acm[0].path, dev + "/ttyACM0");
    QCOMPARE(acm[0].name(), QStringLiteral("ttyACM0")); // no product string
    QCOMPARE(acm[0].byId, QString());
    QCOMPARE(acm[1].name(), QStringLiteral("USB ISP programmer"));
    QCOMPARE(acm[1].usbId(), QStringLiteral("16c0:2a9b"));
    QCOMPARE(acm[1].serial, QStringLiteral("0815"));
    QCOMPARE(acm[1].byId, dev + "/serial/by-id/usb-ISP_programmer_0815-if00");

    // What the Factory tab offers: the number to type, and a line naming it.
    const QList<UsbSerialPorts::Choice> choices = UsbSerialPorts(sys, dev).programmerChoices();
    QCOMPARE(choices.size(), 2);
    QCOMPARE(choices[0].number, QStringLiteral("0"));
    QCOMPARE(choices[0].text, "0: ttyACM0 on " + dev + "/ttyACM0 (2341:0043)");
    QCOMPARE(choices[1].number, QStringLiteral("1"));
    QCOMPARE(choices[1].text, "1: USB ISP programmer on " + dev +
                                  "/serial/by-id/usb-ISP_programmer_0815-if00 (16c0:2a9b)");
}

void TestSerialPortBackend::signatureFollowsPlugAndPull()
{
    QTemporaryDir tmp;
    const QString sys = tmp.path() + "/sys", dev = tmp.path() + "/dev";
    const UsbSerialPorts ports(sys, dev);
    const QString empty = ports.signature();
    makeUsbTty(sys, "ttyUSB0", "1-4", "0403", "6001", "A50285BI", "FT232R USB UART");
    const QString plugged = ports.signature();
    QVERIFY(plugged != empty);
    QDir().mkpath(dev + "/serial/by-id");
    QVERIFY(QFile::link("../../ttyUSB0", dev + "/serial/by-id/usb-FTDI_FT232R_A50285BI-if00"));
    QVERIFY(ports.signature() != plugged);
    QVERIFY(QDir(sys + "/class/tty/ttyUSB0").removeRecursively());
    QVERIFY(QFile::remove(dev + "/serial/by-id/usb-FTDI_FT232R_A50285BI-if00"));
    QCOMPARE(ports.signature(), empty);
}

QTEST_GUILESS_MAIN(TestSerialPortBackend)
#include "tst_serialportbackend.moc"

#include "BoardEngine.h"
#include "ConnectionView.h"
#include "D2xxLibrary.h"
#include "FakeClock.h"
#include "FakeUsbTree.h"
#include "PathBackend.h"
#include "PseudoTerminal.h"
#include "RecordingHost.h"
#include "RecordingSound.h"
#include "ScriptedBackend.h"
#include "ScriptedDevice.h"
#include "ScriptedPrompter.h"
#include "SerialPortBackend.h"
#include "SimBoardBackend.h"
#include "TBoardState.h"
#include "TConnection.h"
#include "TLink.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
// Records what the flows ask of the window, in order; the console clears and
// the state procedures come in through the host and the board state.
class RecordingView : public ConnectionView
{
public:
    int ChooseDevice(const QList<DeviceRow>& shown) override
    {
        rows = shown;
        calls << "dialog";
        // A cable plugged in or pulled while the dialog is open.
        if (plugWhileAsking && refresh) {
            plugWhileAsking();
            rows = refresh();
        }
        return choice;
    }
    void SetDeviceRefresh(std::function<QList<DeviceRow>()> again) override { refresh = again; }
    void ShowDevice(int device) override { calls << QString("device %1").arg(device); }
    void ShowComPort(int port) override { calls << QString("com %1").arg(port); }
    void ShowFirstTab() override { calls << "first tab"; }
    void ReadBoardInfo() override
    {
        calls << "read info";
        if (onReadInfo)
            onReadInfo();
    }
    void ShowBoardInfo() override { calls << "show info"; }
    void ReadDisplayedPage() override { calls << "read page"; }

    int choice = 0;
    QList<DeviceRow> rows;
    std::function<void()> plugWhileAsking;
    std::function<void()> onReadInfo;
    std::function<QList<DeviceRow>()> refresh;
    QStringList calls;
    QString deviceView = "(not selected)";
};
} // namespace

// Boards on the far ends of pseudo-terminals that answer the readiness polls,
// so that a flow on a real tty, which lives on real time, does not wait out
// eleven of them.
class PtyBoards
{
public:
    explicit PtyBoards(QList<int> masters)
        : m_thread([this, masters] {
              QMap<int, QByteArray> lines;
              while (!m_stop) {
                  for (const int master : masters) {
                      pollfd p{master, POLLIN, 0};
                      if (::poll(&p, 1, 10) <= 0)
                          continue;
                      char c;
                      while (::read(master, &c, 1) == 1) {
                          QByteArray& line = lines[master];
                          line.append(c);
                          if (c == '\r') {
                              if (line.contains("253?"))
                                  (void)!::write(master, "253=1 [ZR5 ready]\r", 18);
                              line.clear();
                          }
                          if (::poll(&p, 1, 0) <= 0)
                              break;
                      }
                  }
              }
          })
    {
    }
    ~PtyBoards()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The connect, disconnect, reopen and lost-link flows against the in-process
// simulated board, with the dialogs answered by script.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noDeviceFound();
    void connectsToTheChosenDevice();
    void twoDevicesListedAndTheSecondChosen();
    void dialogNotConfirmed();
    void listRebuiltWhileConnected_data();
    void listRebuiltWhileConnected();
    void cablePluggedWhileTheDialogAsks();
    void boardSilentAfterOpening();
    void comPortFoundByTheProbe();
    void comPortOfAnotherCableChosenWhileConnected();
    void closeWhileNotConnected();
    void linkLost();
    void reopenLink_data();
    void reopenLink();
    void reopenAndCheckCancelled();
    void cableGoneDuringTheIdentification_data();
    void cableGoneDuringTheIdentification();
    void cableGoesToTheToolAndBack_data();
    void cableGoesToTheToolAndBack();

private:
    void makeConnection();

    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<BoardEngine> m_engine;
    std::shared_ptr<SimBoardBackend> m_sim;
    std::unique_ptr<TLink> m_link;
    std::unique_ptr<RecordingHost> m_host;
    std::unique_ptr<TZr5Com> m_com;
    std::unique_ptr<TBoardState> m_state;
    TZR5Record m_record;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    RecordingView m_view;
    std::unique_ptr<TConnection> m_connection;
};

void TestConnection::init()
{
    m_clock = std::make_unique<FakeClock>();
    m_engine = std::make_shared<BoardEngine>();
    m_sim = std::make_shared<SimBoardBackend>(m_engine);
    D2xxLibrary::instance().clearBackends();
    D2xxLibrary::instance().addBackend(m_sim);
    m_record = TZR5Record();
    m_prompter = ScriptedPrompter();
    m_sound = RecordingSound();
    m_view = RecordingView();
    makeConnection();
}

void TestConnection::makeConnection()
{
    m_link = std::make_unique<TLink>();
    m_link->setDeviceRoot(QDir::tempPath() + "/zr5-no-ttys");
    m_host = std::make_unique<RecordingHost>();
    m_com = std::make_unique<TZr5Com>(*m_link, *m_host);
    m_host->onClearConsole = [this] { m_view.calls << "clear"; };
    m_state = std::make_unique<TBoardState>();
    connect(m_state.get(), &TBoardState::Shown, this, [this](bool connected) {
        m_view.calls << (connected ? "connected state" : "disconnected state");
    });
    connect(m_state.get(), &TBoardState::Changed, this,
            [this] { m_view.deviceView = m_state->DeviceText(); });
    m_connection = std::make_unique<TConnection>(*m_com, m_record, *m_host, m_prompter, m_sound,
                                                 *m_state, m_view);
}

void TestConnection::cleanup()
{
    m_connection.reset();
    m_com.reset();
    m_link.reset();
    D2xxLibrary::instance().clearBackends();
    m_clock.reset();
}

void TestConnection::noDeviceFound()
{
    m_sim->setPlugged(false);
    m_connection->BtnRescanClick();
    QCOMPARE(m_sound.played, QStringList{"ding.wav"});
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages[0].text,
             QStringLiteral("No FTDI cable or ZR5 USB extension found!"));
    QCOMPARE(m_prompter.messages[0].buttons, Prompter::Buttons::Ok);
    QVERIFY(m_view.calls.isEmpty());
    QCOMPARE(m_host->lines, QStringList{"Open FTDI device..."});
}

void TestConnection::connectsToTheChosenDevice()
{
    m_record.ComPort = 4; // from the settings; no tty probe changes here
    m_host->cancelFlag = 1;
    m_connection->BtnRescanClick();
    QCOMPARE(m_host->cancelFlag, 0);
    QVERIFY(m_link->Connected());
    QCOMPARE(m_record.Device, 0);
    QCOMPARE(m_record.ComPort, 4);
    QCOMPARE(m_view.rows.size(), 1);
    QCOMPARE(m_view.rows[0].caption, QStringLiteral("Device 0"));
    QCOMPARE(m_view.rows[0].serial, QString(SimBoardBackend::kSerial));
    QCOMPARE(m_view.calls, (QStringList{"dialog", "clear", "device 0", "com 4", "first tab",
                                        "connected state", "read info", "show info", "read page"}));
    QCOMPARE(m_host->lines,
             (QStringList{"Open FTDI device...", "Using FTDI Device #0 on COM port #4", ""}));
    QCOMPARE(m_view.deviceView, QStringLiteral("ZR5SIM01 - ZR5 simulated board on COM4"));
    QVERIFY(m_sound.played.isEmpty());
}

void TestConnection::twoDevicesListedAndTheSecondChosen()
{
    auto other = std::make_shared<ScriptedDevice>();
    D2xxLibrary::instance().clearBackends();
    D2xxLibrary::instance().addBackend(
        std::make_shared<ScriptedBackend>(other, "A50285BI", "FT232R USB UART"));
    D2xxLibrary::instance().addBackend(m_sim);
    m_view.choice = 1;
    m_connection->BtnRescanClick();
    QCOMPARE(m_view.rows.size(), 2);
    QCOMPARE(m_view.rows[0].caption, QStringLiteral("Device 0"));
    QCOMPARE(m_view.rows[0].serial, QStringLiteral("A50285BI"));
    QCOMPARE(m_view.rows[0].description, QStringLiteral("FT232R USB UART"));
    QCOMPARE(m_view.rows[1].caption, QStringLiteral("Device 1"));
    QCOMPARE(m_record.Device, 1);
    QVERIFY(m_sim->isOpen());
    QVERIFY(other->written.isEmpty());
    QVERIFY(m_host->lines.contains("Using FTDI Device #1 on COM port #0"));
}

void TestConnection::cablePluggedWhileTheDialogAsks()
{
    auto other = std::make_shared<ScriptedDevice>();
    D2xxLibrary::instance().clearBackends();
    D2xxLibrary::instance().addBackend(
        std::make_shared<ScriptedBackend>(other, "A50285BI", "FT232R USB UART"));
    m_view.plugWhileAsking = [this] { D2xxLibrary::instance().addBackend(m_sim); };
    m_view.choice = 1;
    m_connection->BtnRescanClick();
    QCOMPARE(m_view.rows.size(), 2);
    QCOMPARE(m_view.rows[1].serial, QString(SimBoardBackend::kSerial));
    QVERIFY(m_link->Connected());
    QVERIFY(m_sim->isOpen());
    QVERIFY(other->written.isEmpty());
    // The flow hands the refresh back when the dialog is done.
    QVERIFY(!m_view.refresh);
}

void TestConnection::dialogNotConfirmed()
{
    m_view.choice = -1;
    m_connection->BtnRescanClick();
    QVERIFY(!m_link->Connected());
    QVERIFY(!m_sim->isOpen());
    QCOMPARE(m_view.calls, QStringList{"dialog"});
    QCOMPARE(m_host->lines.last(), QStringLiteral("Open FTDI device..."));
    QCOMPARE(m_record.Device, -1);
}

void TestConnection::listRebuiltWhileConnected_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<QStringList>("calls"); // how the view's calls begin
    QTest::addColumn<bool>("connected");
    QTest::newRow("dialog cancelled")
        << -1 << true << QStringList{"disconnected state", "dialog"} << false;
    QTest::newRow("no device found") << 0 << false << QStringList{"disconnected state"} << false;
    QTest::newRow("the board chosen again")
        << 0 << true << QStringList{"disconnected state", "dialog", "clear"} << true;
}

void TestConnection::listRebuiltWhileConnected()
{
    QFETCH(int, choice);
    QFETCH(bool, plugged);
    QFETCH(QStringList, calls);
    QFETCH(bool, connected);
    m_connection->BtnRescanClick();
    QVERIFY(m_link->Connected());
    m_view.calls.clear();
    m_view.choice = choice;
    m_sim->setPlugged(plugged);

    m_connection->BtnRescanClick();

    QCOMPARE(m_view.calls.mid(0, calls.size()), calls);
    QCOMPARE(m_link->Connected(), connected);
    QCOMPARE(m_sim->isOpen(), connected);
    QCOMPARE(m_view.calls.contains("connected state"), connected);
    if (!connected)
        QCOMPARE(m_view.deviceView, QStringLiteral("(not selected)"));
}

void TestConnection::boardSilentAfterOpening()
{
    m_engine->options().fault = BoardOptions::Fault::Silent;
    m_connection->BtnRescanClick();
    QVERIFY(!m_link->Connected());
    QCOMPARE(m_sound.played, QStringList{"ding.wav"});
    const QStringList tail = m_host->lines.mid(3);
    QCOMPARE(tail, (QStringList{"No response from ZR5 serial port driver!",
                                "ZR5 Board might be new or empty. Otherwise, ",
                                "try unplugging USB cable from PC and reconnect.",
                                "Closed FTDI device. Ready to unplug USB cable from PC.", ""}));
    QVERIFY(m_view.calls.contains("disconnected state"));
    QVERIFY(!m_view.calls.contains("connected state"));
    QCOMPARE(m_view.deviceView, QStringLiteral("(not selected)"));
    // Eleven polls of 500 ms and 250 ms each on the simulated clock.
    QCOMPARE(int(m_engine->receivedLines().size()), 11);
}

void TestConnection::comPortFoundByTheProbe()
{
    // A made-up system whose ttyUSB5 is a pseudo-terminal nobody answers on.
    const PseudoTerminal pty = PseudoTerminal::Open();
    QVERIFY(pty.master >= 0);
    const int master = pty.master;
    QTemporaryDir tmp;
    const QString sys = tmp.path() + "/sys", dev = tmp.path() + "/dev";
    QVERIFY(MakeUsbTty(sys, "ttyUSB5", "1-1", "0403", QByteArray(), "A50285BI", QByteArray()));
    QDir().mkpath(dev);
    QVERIFY(QFile::link(pty.slave, dev + "/ttyUSB5"));
    QDir().mkpath(sys + "/bus/usb-serial/devices/ttyUSB5");
    QFile timer(sys + "/bus/usb-serial/devices/ttyUSB5/latency_timer");
    QVERIFY(timer.open(QIODevice::WriteOnly));
    timer.write("16\n");
    timer.close();
    D2xxLibrary::instance().clearBackends();
    D2xxLibrary::instance().addBackend(
        std::make_shared<SerialPortBackend>(QStringList{}, sys, dev));
    m_link->setDeviceRoot(dev);

    // A real tty lives on real time.
    m_clock.reset();
    {
        const PtyBoards board({master});
        m_connection->BtnRescanClick();
    }
    QVERIFY(m_link->Connected());
    QCOMPARE(m_record.ComPort, 5);
    const qsizetype using5 = m_host->lines.indexOf("Using FTDI Device #0 on COM port #5");
    QVERIFY(using5 >= 0);
    QCOMPARE(m_host->lines.value(using5 + 1), QStringLiteral("Latency timer of ttyUSB5: 1 ms"));
    QVERIFY(m_view.calls.contains("com 5"));
    ::close(master);
}

// Connected through one cable, the user connects to another: the probe must
// not take the port the first cable frees for the second one's.
void TestConnection::comPortOfAnotherCableChosenWhileConnected()
{
    QTemporaryDir tmp;
    const QString sys = tmp.path() + "/sys", dev = tmp.path() + "/dev";
    QDir().mkpath(dev);
    QList<int> masters;
    for (int n = 0; n < 2; ++n) {
        const PseudoTerminal pty = PseudoTerminal::Open();
        QVERIFY(pty.master >= 0);
        masters << pty.master;
        const QString tty = QString("ttyUSB%1").arg(n);
        QVERIFY(MakeUsbTty(sys, tty, QString("1-%1").arg(n + 1), "0403", "6001",
                           QByteArray("CABLE") + QByteArray::number(n), QByteArray()));
        QVERIFY(QFile::link(pty.slave, dev + "/" + tty));
    }
    D2xxLibrary::instance().clearBackends();
    D2xxLibrary::instance().addBackend(
        std::make_shared<SerialPortBackend>(QStringList{}, sys, dev));
    m_link->setDeviceRoot(dev);
    m_clock.reset();
    {
        const PtyBoards boards(masters);
        m_view.choice = 0;
        m_connection->BtnRescanClick();
        QVERIFY(m_link->Connected());
        QCOMPARE(m_record.ComPort, 0);
        m_view.choice = 1;
        m_connection->BtnRescanClick();
    }
    QVERIFY(m_link->Connected());
    QCOMPARE(m_link->Ftdi()->devicePath(), dev + "/ttyUSB1");
    QCOMPARE(m_record.ComPort, 1);
    QVERIFY(m_host->lines.contains("Using FTDI Device #1 on COM port #1"));
    m_connection->Shutdown();
    for (const int master : masters)
        ::close(master);
}

void TestConnection::closeWhileNotConnected()
{
    m_host->cancelFlag = 1;
    m_connection->BtnCloseClick();
    QCOMPARE(m_host->cancelFlag, 0);
    QCOMPARE(m_host->lines,
             (QStringList{"Closed FTDI device. Ready to unplug USB cable from PC.", ""}));
    QCOMPARE(m_view.calls, QStringList{"disconnected state"});
}

void TestConnection::linkLost()
{
    m_connection->BtnRescanClick();
    QVERIFY(m_link->Connected());
    m_host->lines.clear();
    m_view.calls.clear();
    m_connection->LinkLost();
    QVERIFY(!m_link->Connected());
    QVERIFY(!m_sim->isOpen());
    QCOMPARE(m_sound.played, QStringList{"ding.wav"});
    QCOMPARE(m_host->lines,
             QStringList{"##### Error: No response from FTDI cable or ZR5 USB extension!"});
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages[0].icon, Prompter::Icon::Error);
    QCOMPARE(m_prompter.messages[0].text.split('\n'),
             (QStringList{"No response from FTDI cable or ZR5 USB extension!",
                          "Power off ZR5 and unplug USB cable from PC. Wait 5 seconds.",
                          "Reconnect USB, power up ZR5 and click OK."}));
    QCOMPARE(m_record.ComPort, -1);
    QCOMPARE(m_com->ErrorKind(), TErrorKind::ComErr);
    QCOMPARE(m_com->ErrorCount(), 1);
    QCOMPARE(m_view.deviceView, QStringLiteral("(not selected)"));
    QCOMPARE(m_view.calls, QStringList{"disconnected state"});
}

void TestConnection::reopenLink_data()
{
    QTest::addColumn<bool>("plugged");
    QTest::newRow("board there") << true;
    QTest::newRow("cable gone") << false;
}

void TestConnection::reopenLink()
{
    QFETCH(bool, plugged);
    m_record.Device = 0;
    m_record.ComPort = 3;
    m_com->SetError(TErrorKind::SyncErr);
    m_sim->setPlugged(plugged);
    QCOMPARE(m_connection->ReopenAndCheck(false), plugged);
    QCOMPARE(m_link->Connected(), plugged);
    if (plugged) {
        QCOMPARE(m_view.deviceView, QStringLiteral("ZR5 simulated board on COM3"));
        QCOMPARE(m_com->ErrorKind(), TErrorKind::noErr);
        QCOMPARE(m_view.calls, QStringList{"read info"});
        QVERIFY(m_prompter.messages.isEmpty());
    } else {
        QCOMPARE(m_com->ErrorKind(), TErrorKind::ComErr);
        QCOMPARE(m_record.ComPort, -1);
        QCOMPARE(m_prompter.messages.size(), 1);
    }
    // Already connected: nothing happens.
    const int messages = int(m_prompter.messages.size());
    m_connection->ReopenLink();
    QCOMPARE(int(m_prompter.messages.size()), messages + (plugged ? 0 : 1));
}

void TestConnection::reopenAndCheckCancelled()
{
    m_record.Device = 0;
    m_host->onWait = [this](int) { m_host->cancelFlag = 1; };
    QVERIFY(!m_connection->ReopenAndCheck(true));
    QVERIFY(m_link->Connected()); // the board did answer
}

void TestConnection::cableGoneDuringTheIdentification_data()
{
    QTest::addColumn<bool>("reported");
    QTest::newRow("identification ran the no-response procedure") << true;
    QTest::newRow("identification only counted the error") << false;
}

// The board answered the polls, then the cable went while it was identified:
// no answering board, and the replug prompt once.
void TestConnection::cableGoneDuringTheIdentification()
{
    QFETCH(bool, reported);
    m_record.Device = 0;
    m_view.onReadInfo = [this, reported] {
        m_sim->setPlugged(false);
        if (reported)
            m_connection->LinkLost();
        else
            m_com->SetError(TErrorKind::ComErr);
    };
    QVERIFY(!m_connection->ReopenAndCheck(false));
    QVERIFY(!m_link->Connected());
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_record.ComPort, -1);
}

void TestConnection::cableGoesToTheToolAndBack_data()
{
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<QString>("namedPort");
    QTest::newRow("cable still there") << true << QString();
    QTest::newRow("cable pulled while the tool ran") << false << QString();
    QTest::newRow("port given by its path") << true << QStringLiteral("/tmp/zr5 pty");
}

void TestConnection::cableGoesToTheToolAndBack()
{
    QFETCH(bool, plugged);
    QFETCH(QString, namedPort);
    if (!namedPort.isEmpty()) {
        D2xxLibrary::instance().clearBackends();
        D2xxLibrary::instance().addBackend(std::make_shared<PathBackend>(m_sim, namedPort));
    }
    m_record.ComPort = 5;
    m_connection->BtnRescanClick();
    QVERIFY(m_link->Connected());
    m_view.calls.clear();
    m_host->lines.clear();

    m_connection->ReleaseForTool();
    QVERIFY(!m_link->Connected());
    QVERIFY(!m_sim->isOpen());
    QCOMPARE(m_view.deviceView, QStringLiteral("(in use by AVRdude)"));
    QCOMPARE(m_view.calls, QStringList{"disconnected state"});

    m_sim->setPlugged(plugged);
    QCOMPARE(m_connection->TakeBackFromTool(), plugged);
    QCOMPARE(m_link->Connected(), plugged);
    QCOMPARE(m_sim->isOpen(), plugged);
    // Taken back from the list of the connect, without a dialog or a
    // console line; a cable that did not come back stays in the tool's name.
    QCOMPARE(m_view.calls.contains("dialog"), false);
    QVERIFY(m_host->lines.isEmpty());
    QCOMPARE(m_view.calls.contains("connected state"), plugged);
    const QString port = namedPort.isEmpty() ? QStringLiteral("COM5") : namedPort;
    QCOMPARE(m_view.deviceView, plugged ? QStringLiteral("ZR5SIM01, ZR5 simulated board on ") + port
                                        : QStringLiteral("(in use by AVRdude)"));
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"

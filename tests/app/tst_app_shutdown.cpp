/*
 * Checks that the main window releases a simulated board's link when it shuts down, whether by the
 * quit entry, a close or destruction, and that the connected and disconnected states change the
 * buttons and what is sent to the board. Each test gets a fresh simulated board, registered as the
 * only backend of the device library, plus a new session and a window built on that session. Tests
 * that need a board first open device 0 through the session's link, using the connect helper.
 */
#include "BoardEngine.h"
#include "D2xxLibrary.h"
#include "EveryPage.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TConsole.h"
#include "TForm1.h"
#include "TLinkTestAccess.h"
#include "TMainMenu.h"
#include "TSession.h"
#include "TTopStrip.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The window with a simulated board connected through the link.
class TstAppShutdown : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quitWhileConnectedClosesTheDevice_data();
    void quitWhileConnectedClosesTheDevice();
    void quitWhileDisconnectedReleasesTheWrapper();
    void connectedStateClearsSwitchesOnTheBoard();

private:
    void connect();

    std::shared_ptr<SimBoardBackend> m_board;
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppShutdown::init()
{
    m_board = std::make_shared<SimBoardBackend>(std::make_shared<BoardEngine>());
    D2xxLibrary::instance().clearBackends();
    // Clearing first leaves this board as the only backend, so connect() expects a device count of
    // exactly 1.
    D2xxLibrary::instance().addBackend(m_board);
    TAppEnvironment env;
    env.appPath = m_dir.path();
    env.prompter = &m_prompter;
    env.sound = &m_sound;
    // The window was built on the previous session, so it is destroyed before that session is
    // replaced.
    m_form.reset();
    m_session = std::make_unique<TSession>(env);
    m_form = std::make_unique<TForm1>(*m_session);
    m_form->Timer1()->stop();
    BuildEveryPage(*m_form);
}

void TstAppShutdown::cleanup()
{
    // The window goes before the backends are cleared and the board is released.
    m_form.reset();
    D2xxLibrary::instance().clearBackends();
    m_board.reset();
}

void TstAppShutdown::connect()
{
    TLink& link = m_session->Link();
    link.BuildDeviceList();
    QCOMPARE(link.DeviceCount(), 1u);
    link.OpenDevice(0);
    QVERIFY(link.Connected());
    QVERIFY(m_board->isOpen());
}

void TstAppShutdown::quitWhileConnectedClosesTheDevice_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Quit entry") << "quit";
    QTest::newRow("window closed") << "close";
    QTest::newRow("window destroyed") << "destroy";
}

void TstAppShutdown::quitWhileConnectedClosesTheDevice()
{
    QFETCH(QString, how);
    connect();
    // A nonzero progress lets the shared checks below see it reset to 0 by the shutdown.
    m_form->Console().SetProgress(50);

    if (how == "quit") {
        m_form->MainMenu1()->FileExit1()->trigger();
    } else if (how == "close") {
        m_form->close();
    } else {
        // With the window gone, only the board and the session are left to check, so this case
        // returns early.
        m_form.reset();
        QVERIFY(!m_board->isOpen());
        // The session outlives its window, released and quiet: a refused
        // operation no longer reports to the window's status line.
        QVERIFY(!m_session->Link().Connected());
        QVERIFY(!m_session->Link().Ftdi());
        // The first scope takes the guard; the second is made while the first still lives, and is
        // refused.
        const TOperationGuard::Scope first(m_session->OperationGuard(), "first");
        const TOperationGuard::Scope second(m_session->OperationGuard(), "second");
        QVERIFY(first);
        QVERIFY(!second);
        return;
    }

    QVERIFY(!m_board->isOpen());
    QVERIFY(!m_session->Link().Connected());
    QVERIFY(!m_session->Link().Ftdi());
    QVERIFY(m_form->Console().CancelRequested());
    QCOMPARE(m_form->findChild<QProgressBar*>("TransferProgress")->value(), 0);
    QVERIFY(!m_form->Timer1()->isActive());
}

void TstAppShutdown::quitWhileDisconnectedReleasesTheWrapper()
{
    // Building the list creates the link's wrapper without opening a device, so there is something
    // to release.
    m_session->Link().BuildDeviceList();
    QVERIFY(m_session->Link().Ftdi());
    m_form->FileExit1Execute();
    QVERIFY(!m_session->Link().Ftdi());
    // Quitting with no device open shows no message through the prompter.
    QVERIFY(m_prompter.messages.isEmpty());
}

void TstAppShutdown::connectedStateClearsSwitchesOnTheBoard()
{
    connect();
    // Clearing here means only the lines sent by ShowConnectedState are compared below.
    m_board->engine().clearReceived();

    m_form->ShowConnectedState();

    QVERIFY(!m_form->TopStrip()->BtnClose()->isHidden());
    QVERIFY(m_form->TopStrip()->BtnRescan()->isHidden());
    QVERIFY(!m_form->TopStrip()->BtnRescan()->isEnabled());
    QVERIFY(m_form->MainMenu1()->Actions1()->isEnabled());
    for (const char* name : {"ReadAll", "SendAll", "UpdateFPGA", "UpdateAVR", "BtnWriteBasics",
                             "BtnRefresh", "BtnScanCore", "BtnDSP", "BtnTaper1", "BtnTaper4",
                             "BtnFIR", "BtnSaveFactory", "BtnRestoreFactory"})
        QVERIFY2(m_form->findChild<QWidget*>(name)->isEnabled(), name);
    QStringList lines;
    for (const BoardEngine::ReceivedLine& line : m_board->engine().receivedLines())
        lines << QString::fromLatin1(line.text).trimmed();
    // Exactly these two lines, in this order, with the surrounding whitespace trimmed.
    QCOMPARE(lines, (QStringList{"909=0!", "919=0!"}));

    // Back to disconnected: nothing more goes to the board.
    m_session->Link().Ftdi()->closeDevice();
    // The device is closed directly, then the link is marked disconnected through the test access,
    // so nothing in the window is involved.
    TLinkTestAccess::SetConnected(m_session->Link(), false);
    m_board->engine().clearReceived();
    m_form->ShowDisconnectedState();
    QVERIFY(m_form->TopStrip()->BtnClose()->isHidden());
    QVERIFY(m_form->TopStrip()->BtnRescan()->isEnabled());
    QVERIFY(m_board->engine().receivedLines().isEmpty());
}

QTEST_MAIN(TstAppShutdown)
#include "tst_app_shutdown.moc"

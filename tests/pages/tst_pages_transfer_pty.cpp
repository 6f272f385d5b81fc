#include "D2xxLibrary.h"
#include "RecordingHost.h"
#include "SerialPortBackend.h"
#include "TLink.h"
#include "TPageTable.h"
#include "TPageTransfer.h"
#include "TSimulatorProcess.h"
#include "TZr5Com.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A page read and send through the simulator program on a real
// pseudo-terminal whose far end goes away in the middle of the page, as a
// pulled cable does.
class TestPageTransferPty : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cablePulledMidPage_data();
    void cablePulledMidPage();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TSimulatorProcess> m_sim;
    std::unique_ptr<TLink> m_link;
    RecordingHost m_host;
    std::unique_ptr<TZr5Com> m_com;
};

void TestPageTransferPty::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_host = RecordingHost();
    m_sim = std::make_unique<TSimulatorProcess>(QStringLiteral(ZR5_BOARD_SIM));
    QVERIFY2(m_sim->Start({"--data", m_dir->path()}), qPrintable(m_sim->Error()));
    D2xxLibrary& lib = D2xxLibrary::instance();
    lib.clearBackends();
    lib.addBackend(std::make_shared<SerialPortBackend>(QStringList{m_sim->PortPath()},
                                                       m_dir->filePath("no-sys")));
    m_link = std::make_unique<TLink>();
    m_link->BuildDeviceList();
    QCOMPARE(m_link->DeviceCount(), 1u);
    m_link->OpenDevice(0);
    QVERIFY(m_link->Connected());
    m_com = std::make_unique<TZr5Com>(*m_link, m_host);
}

void TestPageTransferPty::cleanup()
{
    m_com.reset();
    if (m_link && m_link->Ftdi() && m_link->Ftdi()->connected())
        m_link->Ftdi()->closeDevice();
    m_link.reset();
    D2xxLibrary::instance().clearBackends();
    m_sim.reset();
    m_dir.reset();
}

void TestPageTransferPty::cablePulledMidPage_data()
{
    QTest::addColumn<bool>("send");
    QTest::newRow("Get Params") << false;
    QTest::newRow("Send Params") << true;
}

void TestPageTransferPty::cablePulledMidPage()
{
    QFETCH(bool, send);
    TPageTable page(41, 3);
    for (int row = 1; row <= 40; ++row)
        page.setRowCells(row, {QString::number(600 + row), "row", "-5"});
    // The far end goes away while the window is live before row 11.
    m_host.onFlash = [this] {
        if (m_host.busyFlashes == 11)
            m_sim->Stop();
    };
    int linkLost = 0;
    TPageTransfer transfer(*m_com, m_host);
    transfer.SetLinkLostHandler([&] { ++linkLost; });

    const bool finished =
        send ? transfer.SendTable(page, "Rotary") : transfer.ReadTable(page, "Rotary");

    QVERIFY(!finished);
    QCOMPARE(linkLost, 1);
    QCOMPARE(m_host.busyFlashes, 11);
    QVERIFY(!m_host.lines.contains("Done."));
    // Rows read before the pull hold the board's values; the rest keep theirs.
    QCOMPARE(page.cell(2, 10), send ? QStringLiteral("-5") : QStringLiteral("0"));
    for (int row = 11; row <= 40; ++row)
        QCOMPARE(page.cell(2, row), QStringLiteral("-5"));
}

QTEST_GUILESS_MAIN(TestPageTransferPty)
#include "tst_pages_transfer_pty.moc"

#include "BriefHost.h"
#include "D2xxLibrary.h"
#include "QuietConnectionView.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SerialPortBackend.h"
#include "SimFirmwareImage.h"
#include "TAvrUpdate.h"
#include "TBackupSet.h"
#include "TBoardState.h"
#include "TConnection.h"
#include "TIdentification.h"
#include "TLink.h"
#include "TPageModel.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {
class QuietAvrView : public AvrUpdateView
{
public:
    void Repaint() override {}
    void ShowTables() override {}
    void StateToControls() override {}
    void ControlsToState() override {}
    int ChooseBackupSet(const QStringList&) override { return 0; }
};

} // namespace

// The whole controller update on real time: the simulator program on a
// pseudo-terminal, and the real avrdude flashing it through its boot loader.
class TestAvrUpdateAvrdude : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void update_data();
    void update();

private:
    QString startSim(const QStringList& extra);

    QString m_avrdude;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_sim;
};

void TestAvrUpdateAvrdude::initTestCase()
{
    m_avrdude = QStandardPaths::findExecutable(QStringLiteral("avrdude"));
    if (m_avrdude.isEmpty())
        QSKIP("avrdude is not installed (scripts/test installs it)");
}

void TestAvrUpdateAvrdude::cleanup()
{
    D2xxLibrary::instance().clearBackends();
    if (m_sim && m_sim->state() != QProcess::NotRunning) {
        m_sim->terminate();
        if (!m_sim->waitForFinished(5000)) {
            m_sim->kill();
            m_sim->waitForFinished(5000);
        }
    }
    m_sim.reset();
    m_dir.reset();
}

QString TestAvrUpdateAvrdude::startSim(const QStringList& extra)
{
    m_sim = std::make_unique<QProcess>();
    m_sim->setProgram(QStringLiteral(ZR5_BOARD_SIM));
#ifdef __linux__
    m_sim->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    const QString link = m_dir->filePath(QStringLiteral("zr5"));
    m_sim->setArguments(QStringList{"--link", link, "--data", ZR5_DATA_DIR} + extra);
    m_sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sim->start();
    if (!m_sim->waitForStarted(5000))
        return {};
    QElapsedTimer waited;
    waited.start();
    while (!m_sim->canReadLine() && waited.elapsed() < 5000)
        m_sim->waitForReadyRead(100);
    return m_sim->canReadLine() ? link : QString();
}

void TestAvrUpdateAvrdude::update_data()
{
    // Each row is a CTest entry of its own, so that they run side by side.
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<bool>("restore");
    // A first run whose tool fails leaves the board in its boot loader; the
    // second finds it there, the loader gets in step again after the
    // program's polls, and the set taken by the first run comes back.
    QTest::addColumn<bool>("failFirst");
    QTest::newRow("boot request") << QStringList() << true << true;
    QTest::newRow("reset on open") << QStringList{"--firmware", "3.51", "--firmware-text",
                                                  "ZR5 Firmware 3.51", "--reset-on-open"}
                                   << false << false;
}

void TestAvrUpdateAvrdude::update()
{
    QFETCH(QStringList, simArguments);
    QFETCH(bool, restore);
    QFETCH(bool, failFirst);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString port = startSim(simArguments);
    QVERIFY(!port.isEmpty());

    D2xxLibrary& lib = D2xxLibrary::instance();
    lib.clearBackends();
    lib.addBackend(std::make_shared<SerialPortBackend>(QStringList{port},
                                                       m_dir->filePath(QStringLiteral("no-sys"))));
    TLink link;
    BriefHost host;
    TZr5Com com(link, host);
    link.BuildDeviceList();
    link.OpenDevice(0);
    QVERIFY(link.Connected());

    TZR5Record record;
    record.Device = 0;
    record.ComPort = 7; // whatever it is, the tool gets the cable's own node
    // The presets' 512 writes over the line are not the point here
    // (tst_avrupdate restores them on simulated time).
    record.RestoreOrgan = restore;
    record.RestoreMidi = restore;
    record.RestorePresets = false;
    ScriptedPrompter prompter;
    RecordingSound sound;
    TBoardState state;
    QuietAvrView view;
    // Small pages keep the backup short; every preset is read all the same.
    TPageModel pages;
    pages.organ() = TPageTable(3, 3);
    pages.organ().setRowCells(0, {"Nr", "Name", "Value"});
    pages.organ().setRowCells(1, {"430", "Vibrato", "0"});
    pages.organ().setRowCells(2, {"431", "Chorus", "0"});
    pages.midiCC() = TPageTable(2, 3);
    pages.midiCC().setRowCells(0, {"Nr", "Name", "Value"});
    pages.midiCC().setRowCells(1, {"3005", "CC", "0"});
    Prompter::FileRequest openDialog;
    TIdentification identification(com, record, host, prompter, state);
    QuietConnectionView connectionView;
    TConnection connection(com, record, host, prompter, sound, state, connectionView);
    TAvrUpdate update(com, record, host, prompter, sound, connection, identification, pages, view,
                      openDialog);
    // Nothing beside the "program": the tool found on the path runs.
    update.SetToolPaths(m_dir->filePath(QStringLiteral("avrdude")), m_avrdude);
    update.SetBackupFolder(m_dir->filePath(QStringLiteral("backup")));

    // The user's settings, different from what new firmware starts with.
    const QList<QPair<int, int>> settings{{430, 3}, {3005, 44}, {1003, 55}, {1256 + 17, 66}};
    QMap<int, int> factory;
    for (const auto& [number, value] : settings) {
        factory[number] = com.GetParamInt(number);
        QVERIFY(factory[number] != value);
        com.SetParam(number, value, true);
    }
    // The update identifies the board itself before it decides how to
    // reach the boot loader (3.74 by request, 3.51 by the reset).

    const QString hex = m_dir->filePath(QStringLiteral("zr5 e2e.hex"));
    QString error;
    QVERIFY2(SimFirmwareImage::writePair(hex, "ZR5 Firmware 3.81 (e2e)", {}, &error),
             qPrintable(error));
    if (failFirst) {
        update.SetToolPaths(m_dir->filePath(QStringLiteral("avrdude")),
                            QStandardPaths::findExecutable(QStringLiteral("false")));
        prompter.fileNames.enqueue(hex);
        update.UpdateAVRClick();
        QVERIFY(update.BoardLeftInBootLoader());
        QVERIFY(!host.lines.contains(QStringLiteral("Done.")));
        update.SetToolPaths(m_dir->filePath(QStringLiteral("avrdude")), m_avrdude);
    }
    prompter.fileNames.enqueue(hex);
    update.UpdateAVRClick();

    const QString console = host.lines.join('\n');
    QVERIFY2(link.Connected(), qPrintable(console));
    QVERIFY2(record.FirmwareVersion == 3.81, qPrintable(console));
    // The tool's own lines came to the console.
    QVERIFY2(console.contains("bytes of flash verified"), qPrintable(console));
    QVERIFY2(console.contains("bytes of eeprom verified"), qPrintable(console));
    QCOMPARE(host.lines.value(host.lines.size() - 2), QStringLiteral("Done."));
    QCOMPARE(console.contains("The board waits in its boot loader"), failFirst);

    // The boxes chose what came back; the backup set holds every value.
    QCOMPARE(com.GetParamInt(430), restore ? 3 : factory[430]);
    QCOMPARE(com.GetParamInt(3005), restore ? 44 : factory[3005]);
    QCOMPARE(com.GetParamInt(1003), factory[1003]);
    const QList<TBackupSet::Entry> sets =
        TBackupSet::List(m_dir->filePath(QStringLiteral("backup")));
    QCOMPARE(sets.size(), 1);
    TBackupSet set;
    QVERIFY(set.Read(sets.at(0).folder).ok());
    QCOMPARE(set.organ().OrganValueOf(430), 3);
    QCOMPARE(set.midiCC().OrganValueOf(3005), 44);
    QCOMPARE(set.upperPresets().at(3), 55);
    QCOMPARE(set.lowerPresets().at(17), 66);
}

QTEST_GUILESS_MAIN(TestAvrUpdateAvrdude)
#include "tst_avrupdate_avrdude.moc"

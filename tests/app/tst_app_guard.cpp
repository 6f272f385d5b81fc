#include "BoardEngine.h"
#include "BoardWindow.h"
#include "EveryPage.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TAdvancedPage.h"
#include "TConsoleBox.h"
#include "TFactoryPage.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TPageArea.h"
#include "TUpdateBox.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
const char kOrganTable[] = "Number,Name,Value,Editor,Max,Comment\n"
                           "430,\"Organ Model\",2,None,3,\"\"\n"
                           "431,\"Generator Leakage\",20,None,127,\"\"\n"
                           "432,\"Wheel Crosstalk\",12,None,127,\"\"\n"
                           "477,\"Active Scan Core\",1,None,7,\"\"\n"
                           "478,\"Key Contact Debounce\",4,None,31,\"\"\n";

QByteArray image(int n)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char(7 + i * 13 + i / 128);
    return bytes;
}
} // namespace

// One long operation at a time in the real main window over the simulated
// board: what is started in the middle of another is refused, and Quit
// stops the running one where it can stop.
class TstAppGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondOperationDuringAnUploadIsRefused_data();
    void secondOperationDuringAnUploadIsRefused();
    void quitDuringANonVolatileSendStopsBetweenWrites();

private:
    void connectBoard();
    QStringList consoleLines() const { return m_form->ConsoleBox()->Lines(); }

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppGuard::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    WriteTestFile(m_sim->dir.filePath("zr5_organ_defaults.csv"), kOrganTable);
    m_prompter = ScriptedPrompter();
    m_sound = RecordingSound();
    m_form.reset();
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
    BuildEveryPage(*m_form);
}

void TstAppGuard::cleanup()
{
    m_form.reset();
    m_sim.reset();
}

void TstAppGuard::connectBoard()
{
    QVERIFY(m_sim->open(m_session->Link()));
    m_form->ShowConnectedState();
}

void TstAppGuard::secondOperationDuringAnUploadIsRefused_data()
{
    QTest::addColumn<QString>("control");
    // What the second operation would write to the console or the board.
    QTest::addColumn<QString>("trace");
    QTest::newRow("Update FW") << "UpdateAVR"
                               << "Processing AVR update...";
    QTest::newRow("Get Params") << "ReadAll"
                                << "Reading all page parameters...";
    QTest::newRow("Connect") << "Connect1"
                             << "Open FTDI device...";
    QTest::newRow("Factory Save") << "BtnSaveFactory"
                                  << "SFX 1=9!";
    QTest::newRow("another upload") << "BtnFIR"
                                    << "Processing FIR update...";
    QTest::newRow("Repair Fuses") << "BtnSetFuses"
                                  << "Setting AVR Fuse Bits...";
    QTest::newRow("Import Upper Presets") << "ImportUpperPresets1"
                                          << "ZR5 Import Upper Presets Data File";
}

void TstAppGuard::secondOperationDuringAnUploadIsRefused()
{
    QFETCH(QString, control);
    QFETCH(QString, trace);
    connectBoard();
    const QByteArray bytes = image(128 * 40);
    QFile file(m_sim->dir.filePath("taper_levels2.dat"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    m_prompter.fileNames << file.fileName();

    // The click comes as the upload lets the window handle its events.
    bool clicked = false;
    QTimer::singleShot(0, this, [&] {
        if (auto* button = m_form->findChild<QPushButton*>(control))
            button->click();
        else if (auto* item = m_form->findChild<QAction*>(control))
            item->trigger();
        else
            return;
        clicked = true;
    });
    m_form->PageArea()->AdvancedPage()->BtnTaper(2)->click();

    QVERIFY(clicked);
    QCOMPARE(m_form->StatusBar()->currentMessage(),
             QStringLiteral("Upload is running - wait for its end or press Cancel Process"));
    QVERIFY(!consoleLines().contains(trace));
    QVERIFY(!m_sim->sentLines().contains(trace));
    // No dialog of the second operation came up.
    QCOMPARE(m_prompter.fileAsks.size(), 1);
    // The upload went on undisturbed.
    QCOMPARE(m_sim->engine().dataFlash().contents(12), bytes);
    QVERIFY(consoleLines().contains("Packets sent: 40"));
    QCOMPARE(consoleLines().value(consoleLines().size() - 2), QStringLiteral("Done."));
    QVERIFY(!m_session->OperationGuard().Busy());
}

// Quit arrives while a non-volatile write waits between its write enable and
// its write: the write goes out, the send stops at its next row and the
// window closes then, with no write enable left alone on the line.
void TstAppGuard::quitDuringANonVolatileSendStopsBetweenWrites()
{
    connectBoard();
    QTimer quitter;
    quitter.setInterval(0);
    connect(&quitter, &QTimer::timeout, this, [&] {
        const QStringList lines = m_sim->sentLines();
        if (lines.count("wen=1") >= 2 && lines.constLast() == QLatin1String("wen=1")) {
            quitter.stop();
            m_form->MainMenu1()->FileExit1()->trigger();
        }
    });
    quitter.start();

    m_form->PageArea()->SendAll()->click();
    QVERIFY(!quitter.isActive());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    const QStringList lines = m_sim->sentLines();
    const qsizetype firstEnable = lines.indexOf("wen=1");
    QVERIFY(firstEnable >= 0);
    const QStringList sendLines = lines.mid(firstEnable);
    QVERIFY2(sendLines.constLast() != QLatin1String("wen=1"), qPrintable(sendLines.join(' ')));
    static const QRegularExpression write(QStringLiteral("^\\d+=-?\\d+!$"));
    for (qsizetype i = 0; i < sendLines.size(); ++i) {
        if (sendLines[i] == QLatin1String("wen=1"))
            QVERIFY2(write.match(sendLines.value(i + 1)).hasMatch(),
                     qPrintable(sendLines.join(' ')));
    }
    // Stopped early: the second row's write was the last.
    QCOMPARE(sendLines.count("wen=1"), 2);
    QVERIFY(m_sim->engine().isNonVolatile(431));
    QVERIFY(!consoleLines().contains("Done."));
    // The window closed once the send had stopped.
    QVERIFY(!m_session->Link().Connected());
}

QTEST_MAIN(TstAppGuard)
#include "tst_app_guard.moc"

#include "BoardWindow.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "TConsole.h"
#include "TForm1.h"
#include "TPageArea.h"
#include "TProgressBox.h"
#include "TSession.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

// The window's 10 ms timer rests while it has nothing to do and starts again
// when work comes; the ticks themselves are stepped here, never waited for.
class TstAppTimer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void restsWhenIdleAndRunsWhileThereIsWork_data();
    void restsWhenIdleAndRunsWhileThereIsWork();
    void timerStoppedFromOutsideStaysStopped();

private:
    enum Work
    {
        Lamp,
        Cancel,
        MidiMonitor,
        // The tab shown first, the board connected while the timer rests.
        BoardOnMidiTab,
    };

    QTimer* timer() const { return m_form->Timer1(); }
    // Steps the ticks until the timer rests; the lamp lit by the start goes
    // dark on the way.
    void tickUntilResting();

    std::unique_ptr<TestBoard> m_sim;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppTimer::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    WriteTestFile(m_sim->dir.filePath("zr5_organ_defaults.csv"),
                  "Number,Name,Value,Editor,Max,Comment\r\n430,\"Organ Model\",2,None,3,c\r\n");
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
    // Running, as after the start, but on an interval no test run reaches:
    // a tick of its own between the stepped ones would shift their counts.
    timer()->setInterval(24 * 3600 * 1000);
    timer()->start();
}

void TstAppTimer::cleanup()
{
    m_form.reset();
    m_sim.reset();
}

void TstAppTimer::tickUntilResting()
{
    for (int tick = 0; tick < 50 && timer()->isActive(); ++tick)
        m_form->Timer1Timer();
    QVERIFY(!timer()->isActive());
    QCOMPARE(m_form->ProgressBox()->BusyLedColor(), TProgressBox::kLedOff);
}

void TstAppTimer::restsWhenIdleAndRunsWhileThereIsWork_data()
{
    QTest::addColumn<int>("work");
    QTest::addColumn<int>("ticks"); // how long the work lasts
    QTest::newRow("busy lamp") << int(Lamp) << 10;
    QTest::newRow("cancel") << int(Cancel) << 30;
    QTest::newRow("MIDI monitor on its tab") << int(MidiMonitor) << 30;
    QTest::newRow("board connected on the MIDI tab") << int(BoardOnMidiTab) << 30;
}

void TstAppTimer::restsWhenIdleAndRunsWhileThereIsWork()
{
    QFETCH(int, work);
    QFETCH(int, ticks);
    tickUntilResting();
    TProgressBox* box = m_form->ProgressBox();
    QProgressBar* progress = box->TransferProgress();
    QTabWidget* tabs = m_form->PageArea()->PageControl1();

    switch (work) {
    case Lamp:
        m_form->Console().FlashBusyLed();
        break;
    case Cancel:
        box->BtnCancel()->click();
        break;
    case MidiMonitor:
        QVERIFY(m_sim->open(m_session->Link()));
        m_session->ZR5Record().FirmwareVersion = 3.74;
        tabs->setCurrentIndex(TPageArea::MidiCCTab);
        break;
    case BoardOnMidiTab:
        tabs->setCurrentIndex(TPageArea::MidiCCTab);
        tickUntilResting();
        QVERIFY(m_sim->open(m_session->Link()));
        m_session->ZR5Record().FirmwareVersion = 3.74;
        m_form->ShowConnectedState();
        break;
    }
    QVERIFY(timer()->isActive());
    const qsizetype sentBefore = m_sim->sentLines().size();

    // The work goes on on the 10 ms grid as long as it lasts.
    for (int tick = 1; tick <= ticks; ++tick) {
        progress->setValue(60);
        m_form->Timer1Timer();
        QVERIFY(timer()->isActive());
        if (work == Lamp)
            QCOMPARE(box->BusyLedColor(), TProgressBox::kLedOn);
        if (work == Cancel)
            QCOMPARE(progress->value(), 0);
        if (work == MidiMonitor)
            QCOMPARE(m_sim->sentLines().size() - sentBefore, qsizetype(tick / 11));
    }
    // The poll's countdown ran on the ticks before the rest, so its phase
    // differs from a fresh start; every eleventh tick still polls.
    if (work == BoardOnMidiTab)
        QVERIFY(m_sim->sentLines().size() - sentBefore >= ticks / 11);

    // Its end: the next tick does the last of it and the timer rests.
    if (work == Cancel)
        m_form->Console().SetCancelFlag(0);
    if (work == MidiMonitor || work == BoardOnMidiTab)
        tabs->setCurrentIndex(TPageArea::OrganTab);
    progress->setValue(60);
    m_form->Timer1Timer();
    QVERIFY(!timer()->isActive());
    QCOMPARE(box->BusyLedColor(), TProgressBox::kLedOff);
    QCOMPARE(progress->value(), 60);
}

void TstAppTimer::timerStoppedFromOutsideStaysStopped()
{
    timer()->stop();
    m_form->Console().FlashBusyLed();
    m_form->ProgressBox()->BtnCancel()->click();
    m_form->PageArea()->PageControl1()->setCurrentIndex(TPageArea::MidiCCTab);
    QVERIFY(!timer()->isActive());
}

QTEST_MAIN(TstAppTimer)
#include "tst_app_timer.moc"

#include "TProgressBox.h"

#include <QEvent>
#include <QProgressBar>
#include <QTest>

namespace {
// Records the bar's value at each of its paints.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QProgressBar& bar) : m_bar(bar) { bar.installEventFilter(this); }
    QList<int> values;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_bar && event->type() == QEvent::Paint)
            values << m_bar.value();
        return false;
    }

private:
    QProgressBar& m_bar;
};
} // namespace

class TstAppProgressBox : public QObject
{
    Q_OBJECT
private slots:
    void aVisibleStepIsPaintedOnceEventsRun_data();
    void aVisibleStepIsPaintedOnceEventsRun();
};

void TstAppProgressBox::aVisibleStepIsPaintedOnceEventsRun_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("a page read") << 126 << QList<int>{30, 70, 126};
    QTest::newRow("set back to the start (cancel, end)") << 126 << QList<int>{60, 0};
    QTest::newRow("overshoot shows a full bar") << 10 << QList<int>{3, 12};
    QTest::newRow("one step at a time") << 4 << QList<int>{1, 2, 3, 4};
}

// The window shows each step that moves the bar by a visible amount, drawn
// when the window next handles its events (while a question is on the wire).
void TstAppProgressBox::aVisibleStepIsPaintedOnceEventsRun()
{
    QFETCH(int, maximum);
    QFETCH(QList<int>, steps);
    TProgressBox box;
    box.resize(600, 60);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.SetProgressMax(maximum);
    QCoreApplication::processEvents();
    PaintLog log(*box.TransferProgress());
    for (const int step : steps) {
        log.values.clear();
        box.SetProgress(step);
        const int shown = qBound(0, step, maximum);
        QCOMPARE(box.TransferProgress()->value(), shown);
        QCoreApplication::processEvents();
        QVERIFY2(log.values.contains(shown), qPrintable(QStringLiteral("step %1").arg(step)));
    }
}

QTEST_MAIN(TstAppProgressBox)
#include "tst_app_progressbox.moc"

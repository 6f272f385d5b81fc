#include "FakeClock.h"
#include "TProgressText.h"

#include <QTest>

class TstProgressText : public QObject
{
    Q_OBJECT

private slots:
    void figuresOfAKnownTransfer_data();
    void figuresOfAKnownTransfer();
    void textFollowsTheProgramClock();
};

void TstProgressText::figuresOfAKnownTransfer_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("bytesPerStep");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upload half way") << 64 << 128 << qint64(12800) << "blocks" << 128
                                     << "50 % – 64 of 128 blocks – 640 B/s – 0:13 left";
    // 74 rows at 54 rows in 12 s take 16.4 s: a started second counts.
    QTest::newRow("page rows") << 54 << 128 << qint64(12000) << "rows" << 0
                               << "42 % – 54 of 128 rows – 4.5 rows/s – 0:17 left";
    QTest::newRow("kilobytes, minutes") << 8192 << 32768 << qint64(100000) << "blocks" << 128
                                        << "25 % – 8192 of 32768 blocks – 10.5 kB/s – 5:00 left";
    QTest::newRow("megabytes") << 15625 << 32768 << qint64(1000) << "blocks" << 128
                               << "47 % – 15625 of 32768 blocks – 2.0 MB/s – 0:02 left";
    QTest::newRow("hours") << 1 << 10000 << qint64(1000) << "rows" << 0
                           << "0 % – 1 of 10000 rows – 1.0 rows/s – 2:46:39 left";
    QTest::newRow("nothing done yet")
        << 0 << 128 << qint64(5000) << "rows" << 0 << "0 % – 0 of 128 rows";
    QTest::newRow("no time yet") << 3 << 128 << qint64(0) << "rows" << 0 << "2 % – 3 of 128 rows";
    QTest::newRow("finished") << 128 << 128 << qint64(25600) << "blocks" << 128
                              << "100 % – 128 of 128 blocks – 640 B/s";
    QTest::newRow("overshoot counts as finished")
        << 130 << 128 << qint64(25600) << "blocks" << 128 << "100 % – 128 of 128 blocks – 640 B/s";
    QTest::newRow("no steps at all") << 0 << 0 << qint64(100) << "rows" << 0 << "";
}

void TstProgressText::figuresOfAKnownTransfer()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, unit);
    QFETCH(int, bytesPerStep);
    QFETCH(QString, expected);
    QCOMPARE(TProgressText::Format(done, total, elapsedMs, unit, bytesPerStep), expected);
}

void TstProgressText::textFollowsTheProgramClock()
{
    FakeClock clock;
    TProgressText figures;
    clock.advance(60000);
    figures.Start(128, "blocks", 128);
    QCOMPARE(figures.Text(0), QString());
    clock.advance(12800);
    QCOMPARE(figures.Text(64), QStringLiteral("50 % – 64 of 128 blocks – 640 B/s – 0:13 left"));
    // A retry starts over: the time before it does not slow the rate.
    figures.Start(128, "blocks", 128);
    clock.advance(6400);
    QCOMPARE(figures.Text(64), QStringLiteral("50 % – 64 of 128 blocks – 1.3 kB/s – 0:07 left"));
}

QTEST_GUILESS_MAIN(TstProgressText)
#include "tst_progresstext.moc"

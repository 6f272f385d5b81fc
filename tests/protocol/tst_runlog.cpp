#include "FakeClock.h"
#include "TRunLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDateTime kStart(QDate(2026, 12, 12), QTime(19, 20, 1, 0));

QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot open>")};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

class TstRunLog : public QObject
{
    Q_OBJECT

private slots:
    void linesCarryTheirTimeOnTheProgramClock_data();
    void linesCarryTheirTimeOnTheProgramClock();
    void startKeepsTheNewestLogsOfItsProgram();
    void folderThatCannotBeMadeIsAnError();
};

void TstRunLog::linesCarryTheirTimeOnTheProgramClock_data()
{
    QTest::addColumn<qint64>("afterMs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("at the start") << qint64(0) << "Connected."
                                  << QStringList{"2026-12-12 19:20:01.000  Connected."};
    QTest::newRow("milliseconds later")
        << qint64(1123) << "Done." << QStringList{"2026-12-12 19:20:02.123  Done."};
    QTest::newRow("past midnight")
        << qint64(5 * 3600 * 1000 + 59) << "late" << QStringList{"2026-12-13 00:20:01.059  late"};
    QTest::newRow("several lines, one time")
        << qint64(5) << "one\ntwo"
        << QStringList{"2026-12-12 19:20:01.005  one", "2026-12-12 19:20:01.005  two"};
    QTest::newRow("redrawn line keeps what was drawn last")
        << qint64(0) << "10%\r50%\r100%\r" << QStringList{"2026-12-12 19:20:01.000  100%"};
    QTest::newRow("empty line") << qint64(0) << "" << QStringList{"2026-12-12 19:20:01.000  "};
}

void TstRunLog::linesCarryTheirTimeOnTheProgramClock()
{
    QFETCH(qint64, afterMs);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    FakeClock clock(70000);
    TRunLog log;
    QVERIFY2(log.Open(dir.path(), "zr5remote", kStart), qPrintable(log.Error()));
    QCOMPARE(QFileInfo(log.FilePath()).fileName(),
             QStringLiteral("zr5remote-20261212-192001-000-%1.log")
                 .arg(QCoreApplication::applicationPid()));
    clock.advance(afterMs);
    log.Write(text);
    QCOMPARE(fileLines(log.FilePath()), expected);
}

void TstRunLog::startKeepsTheNewestLogsOfItsProgram()
{
    QTemporaryDir dir;
    QDir folder(dir.path());
    const auto touch = [&](const QString& name) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    // 25 earlier runs, written in no particular order, and logs that are not ours.
    for (int day = 25; day >= 1; --day)
        touch(QStringLiteral("zr5remote-202612%1-080000-000-42.log")
                  .arg(day, 2, 10, QLatin1Char('0')));
    for (int day = 1; day <= 3; ++day)
        touch(QStringLiteral("zr5ctl-2026110%1-080000-000-7.log").arg(day));
    touch(QStringLiteral("notes.txt"));

    FakeClock clock;
    TRunLog log;
    QVERIFY(log.Open(dir.path(), "zr5remote", QDateTime(QDate(2026, 12, 26), QTime(9, 0))));

    const QStringList kept = folder.entryList({"zr5remote-*.log"}, QDir::Files, QDir::Name);
    QCOMPARE(kept.size(), TRunLog::kKeptLogs);
    // The six oldest went; the newest earlier run and this one stay.
    QCOMPARE(kept.first(), QStringLiteral("zr5remote-20261207-080000-000-42.log"));
    QCOMPARE(kept.at(kept.size() - 2), QStringLiteral("zr5remote-20261225-080000-000-42.log"));
    QCOMPARE(QFileInfo(log.FilePath()).fileName(), kept.last());
    QCOMPARE(folder.entryList({"zr5ctl-*.log"}, QDir::Files).size(), 3);
    QVERIFY(folder.exists("notes.txt"));
}

void TstRunLog::folderThatCannotBeMadeIsAnError()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("file");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TRunLog log;
    QVERIFY(!log.Open(blocker + "/logs", "zr5remote", kStart));
    QVERIFY(!log.IsOpen());
    QVERIFY(log.Error().contains("logs"));
    log.Write("goes nowhere");
}

QTEST_GUILESS_MAIN(TstRunLog)
#include "tst_runlog.moc"

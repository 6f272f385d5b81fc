/*
 * Two tests cover the production log. One appends the same entry twice with JSON turned on, then
 * reads both files back and compares the CSV byte for byte (header once, then one line per entry)
 * and spot-checks the first JSON line. The other asks for two run folders for one station and
 * checks that each is a fresh directory directly under the log folder's "runs" subfolder. Each
 * folder name must carry the sanitised station name, the process id and a further hyphen.
 */
#include "TProductionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// The production log's file forms: one CSV line per board under one header,
// fields that would split the line quoted, and the JSON lines when asked.
class TstProductionLog : public QObject
{
    Q_OBJECT

private slots:
    void appendKeepsEachFieldWhole_data();
    void appendKeepsEachFieldWhole();
    void eachRunGetsAFolderOfItsOwn_data();
    void eachRunGetsAFolderOfItsOwn();
};

void TstProductionLog::appendKeepsEachFieldWhole_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QByteArray>("csvLine");
    // The line shows the field order: time without zone, station, programmer port, serial number,
    // firmware, FPGA, result, errors, duration and tool output. The entry sets no result, yet FAIL
    // appears. Errors given as FlashErr then FileErr come out sorted by name and joined with ';'.
    // The 61234 ms duration is written as 61.2 seconds.
    QTest::newRow("plain") << "bench 1"
                           << "ZR5 Firmware 3.81"
                           << QByteArray("2026-12-12T10:00:00,bench 1,3,4711,ZR5 Firmware 3.81,"
                                         "24061201,FAIL,FileErr=2;FlashErr=1,61.2,/tmp/a.log");
    // A comma puts the field in quotes, and each quote inside it is doubled, so "ZR5 "mk3""
    // becomes "ZR5 ""mk3""".
    QTest::newRow("comma and quote")
        << "bench, left"
        << "ZR5 \"mk3\""
        << QByteArray("2026-12-12T10:00:00,\"bench, left\",3,4711,\"ZR5 \"\"mk3\"\"\",24061201,"
                      "FAIL,FileErr=2;FlashErr=1,61.2,/tmp/a.log");
    // The line break stays inside the quoted field, so this CSV record spans two physical lines.
    QTest::newRow("line break") << "bench\n2"
                                << "x"
                                << QByteArray("2026-12-12T10:00:00,\"bench\n2\",3,4711,x,24061201,"
                                              "FAIL,FileErr=2;FlashErr=1,61.2,/tmp/a.log");
}

void TstProductionLog::appendKeepsEachFieldWhole()
{
    QFETCH(QString, station);
    QFETCH(QString, firmware);
    QFETCH(QByteArray, csvLine);
    QTemporaryDir dir;
    // The "new" folder does not exist yet, so both appends pass only if the log creates its
    // folders.
    TProductionLog log(dir.filePath("new/production"));
    log.SetJson(true);
    TProductionLog::Entry entry;
    entry.time = QDateTime(QDate(2026, 12, 12), QTime(10, 0));
    entry.station = station;
    entry.programmerPort = "3";
    entry.serialNumber = 4711;
    entry.firmware = firmware;
    entry.fpga = "24061201";
    // The errors are given out of name order, so the sorted "FileErr=2;FlashErr=1" in the CSV
    // comes from the log itself.
    entry.errors = {{"FlashErr", 1}, {"FileErr", 2}};
    entry.durationMs = 61234;
    entry.toolOutput = "/tmp/a.log";

    QVERIFY2(log.Append(entry), qPrintable(log.Error()));
    // The second append must not repeat the header, which is written only once at the top of the
    // file.
    QVERIFY2(log.Append(entry), qPrintable(log.Error()));

    QFile csv(log.CsvPath());
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray header = TProductionLog::CsvHeader().toUtf8();
    QCOMPARE(csv.readAll(), header + '\n' + csvLine + '\n' + csvLine + '\n');
    QFile json(log.JsonPath());
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = json.readAll().split('\n');
    // Two lines, each ending in '\n', split into three pieces, the last one empty.
    QCOMPARE(lines.size(), 3);
    const QJsonObject object = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(object.value("station").toString(), station);
    QCOMPARE(object.value("result").toString(), QString("FAIL"));
    QCOMPARE(object.value("errors").toObject().value("FileErr").toInt(), 2);
    // JSON keeps the raw milliseconds where the CSV shows rounded seconds.
    QCOMPARE(object.value("durationMs").toInteger(), 61234);
}

void TstProductionLog::eachRunGetsAFolderOfItsOwn_data()
{
    QTest::addColumn<QString>("station");
    // Each path character ('.', '/', space) becomes '_', while '-' and '_' are kept. For example,
    // "../bench 1/x" becomes "___bench_1_x".
    QTest::addColumn<QString>("nameEnd");
    QTest::newRow("plain") << "bench-1_a"
                           << "-bench-1_a";
    // A station's name never leads out of the runs folder or into another.
    QTest::newRow("path characters") << "../bench 1/x"
                                     << "-___bench_1_x";
}

void TstProductionLog::eachRunGetsAFolderOfItsOwn()
{
    QFETCH(QString, station);
    QFETCH(QString, nameEnd);
    QTemporaryDir dir;
    TProductionLog log(dir.filePath("production"));
    const QString runs = QDir(log.Folder()).filePath("runs");

    // Both calls share the station and the process id, so only the part after the pid can tell the
    // two folder names apart.
    const QString first = log.NewRunFolder(station);
    const QString second = log.NewRunFolder(station);

    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    for (const QString& folder : {first, second}) {
        QVERIFY(QFileInfo(folder).isDir());
        // The folder's parent path must be exactly "runs", so no station name can nest the folder
        // deeper or lead it out.
        QCOMPARE(QFileInfo(folder).absolutePath(), runs);
        const QString name = QFileInfo(folder).fileName();
        QVERIFY2(name.contains(nameEnd + "-" + QString::number(QCoreApplication::applicationPid()) +
                               "-"),
                 qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TstProductionLog)
#include "tst_productionlog.moc"

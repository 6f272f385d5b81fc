#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char* const kProductionFiles[] = {
    "fpga_24070101.bit", "ZR5mk3_expander_b.hex", "ZR5mk3_expander_b.eep", "zr_midi.dat",
    "dsp_rev.bin",       "taper_levels1.dat",     "taper_levels2.dat",     "taper_levels3.dat",
    "taper_levels4.dat", "fir_coeff.dat",         "avrdude.conf"};
} // namespace

// zr5ctl station as a station runs it: one zr5ctl production process per
// programmer at once, each against its own simulated board on simulated
// time, with the test programmer as the tool; all append to one log.
class tst_ctl_station : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void stationProgramsEveryBoardAndLogsEach_data();
    void stationProgramsEveryBoardAndLogsEach();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ctl_station::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const char* name : kProductionFiles) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArrayLiteral("FPGA#24070101") + QByteArray(200, name[2]));
    }
    QVERIFY(QFile::copy(ZR5_TEST_AVRDUDE, path("avrdude")));
    QVERIFY(QFile::setPermissions(path("avrdude"),
                                  QFile::permissions(path("avrdude")) | QFile::ExeOwner));
    QFile config(path("station.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("# name  programmer\nleft 0\n\nright 1  # the second cable\n");
}

void tst_ctl_station::stationProgramsEveryBoardAndLogsEach_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("toolLog");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("stations");
    QTest::addColumn<QString>("result");

    const QStringList four{"--station",    "bench", "--programmer", "0", "--programmer", "1",
                           "--programmer", "2",     "--programmer", "3"};
    QTest::newRow("four boards pass")
        << four << QByteArray("success") << 0
        << QStringList{"bench-1", "bench-2", "bench-3", "bench-4"} << "PASS";
    QTest::newRow("config file, programmers not answering")
        << QStringList{"--config", "station.conf"} << QByteArray("ser_open") << 6
        << QStringList{"left", "right"} << "FAIL";
    // Two runs would drive one programmer at once.
    QTest::newRow("one programmer twice") << QStringList{"--programmer", "0", "--programmer", "0"}
                                          << QByteArray("success") << 2 << QStringList{} << "";
    // Side by side nobody can answer each board's jumper boxes.
    QTest::newRow("without --yes") << QStringList{"--programmer", "0", "--no-yes"}
                                   << QByteArray("success") << 2 << QStringList{} << "";
}

void tst_ctl_station::stationProgramsEveryBoardAndLogsEach()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, toolLog);
    QFETCH(int, exitCode);
    QFETCH(QStringList, stations);
    QFETCH(QString, result);
    const bool yes = !arguments.removeOne("--no-yes");

    QProcess station;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZR5_TEST_AVRDUDE_LOG", QString::fromLatin1(toolLog));
    station.setProcessEnvironment(environment);
    station.setWorkingDirectory(m_dir->path());
    QStringList all{"station", "--json",        "--simulate",       "--simulated-time",
                    "--tool",  path("avrdude"), "--production-dir", path("production"),
                    "--files", m_dir->path()};
    if (yes)
        all << "--yes";
    station.start(ZR5CTL, all + arguments);
    QVERIFY(station.waitForFinished(100000));
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), exitCode);

    QJsonObject summary;
    for (const QByteArray& line : station.readAllStandardOutput().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value("event").toString() == "result")
            summary = object;
    }
    QCOMPARE(summary.value("exitCode").toInt(), exitCode);
    QStringList summarised;
    for (const QJsonValue& board : summary.value("boards").toArray()) {
        summarised << board.toObject().value("station").toString();
        QCOMPARE(board.toObject().value("result").toString(), result);
    }
    QCOMPARE(summarised, stations);

    // One whole line per board, each with its own tool log.
    QFile log(path("production/production-log.csv"));
    if (stations.isEmpty()) {
        QVERIFY(!log.exists());
        return;
    }
    QVERIFY(log.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.takeFirst(), QByteArray("time,station,programmer,serial,firmware,fpga,result,"
                                           "errors,duration_s,tool_output"));
    QCOMPARE(lines.size(), stations.size());
    const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    QStringList logged;
    QStringList toolLogs;
    for (const QByteArray& line : lines) {
        const QStringList fields = QString::fromUtf8(line).split(',');
        QCOMPARE(fields.size(), 10);
        QVERIFY2(time.match(fields[0]).hasMatch(), line.constData());
        logged << fields[1];
        QCOMPARE(fields[6], result);
        QCOMPARE(fields[3], result == "PASS" ? QString("1234") : QString("0"));
        QVERIFY(QFileInfo::exists(fields[9]));
        toolLogs << fields[9];
    }
    logged.sort();
    QStringList expected = stations;
    expected.sort();
    QCOMPARE(logged, expected);
    toolLogs.removeDuplicates();
    QCOMPARE(toolLogs.size(), stations.size());
    QVERIFY(!QFileInfo::exists(path("avrdude.log")));
}

QTEST_GUILESS_MAIN(tst_ctl_station)
#include "tst_ctl_station.moc"

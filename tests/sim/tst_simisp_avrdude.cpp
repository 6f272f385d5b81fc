#include "SimFirmwareImage.h"
#include "TSimulatorProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// No erased bytes (0xFF): the file leaves none out.
QByteArray pattern(int size, int seed)
{
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char((i * 53 + seed) % 0xff));
    return data;
}
} // namespace

// The real avrdude programming the simulator's ISP programmer through its
// terminal, as production runs it. Each row is a CTest entry of its own, so
// that the rows run side by side.
class TstSimIspAvrdude : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void avrdude_data();
    void avrdude();

private:
    QString m_avrdude;
};

void TstSimIspAvrdude::initTestCase()
{
    m_avrdude = QStandardPaths::findExecutable(QStringLiteral("avrdude"));
    if (m_avrdude.isEmpty())
        QSKIP("avrdude is not installed (scripts/test installs it)");
}

void TstSimIspAvrdude::avrdude_data()
{
    // Each run's arguments follow "-pm644p -cstk500v2 -P <the ISP link>".
    // Every run but the last must succeed; the last ends with the exit code
    // and writes the text given.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text");
    // Read back into files after the last run: file name, then its text.
    QTest::addColumn<QStringList>("readBack");

    QTest::newRow("signature") << "none" << QList<QStringList>{{"-B100", "-n", "-q"}} << 0
                               << "device signature = 0x1e960a (probably m644p)" << QStringList();
    QTest::newRow("fuses") << "none"
                           << QList<QStringList>{{"-B100", "-q", "-U", "lfuse:w:0xf7:m", "-U",
                                                  "hfuse:w:0xd2:m", "-U", "efuse:w:0xfc:m"},
                                                 {"-q", "-U", "lfuse:r:lfuse.txt:h", "-U",
                                                  "hfuse:r:hfuse.txt:h", "-U",
                                                  "efuse:r:efuse.txt:h", "-U", "lock:r:lock.txt:h"}}
                           << 0 << "" << QStringList{"lfuse.txt", "0xf7", "hfuse.txt", "0xd2",
                                                     "efuse.txt", "0xfc", "lock.txt",  "0xff"};
    // Written and verified, then verified again by a session of its own.
    QTest::newRow("flash and eeprom")
        << "none"
        << QList<QStringList>{{"-B2", "-U", "flash:w:fw.hex:i", "-U", "eeprom:w:fw.eep:i", "-U",
                               "lock:w:0xef:m"},
                              {"-U", "flash:v:fw.hex:i", "-U", "eeprom:v:fw.eep:i", "-U",
                               "lock:r:lock.txt:h"}}
        << 0 << "600 bytes of flash verified" << QStringList{"lock.txt", "0xef"};
    QTest::newRow("no target") << "no-target" << QList<QStringList>{{"-B100", "-n", "-q"}} << 1
                               << "initialization failed" << QStringList();
    QTest::newRow("wrong signature")
        << "wrong-signature" << QList<QStringList>{{"-B100", "-n", "-q"}} << 1
        << "expected signature for ATmega644P is 1E 96 0A" << QStringList();
    QTest::newRow("verify error") << "verify-error"
                                  << QList<QStringList>{{"-B2", "-U", "flash:w:fw.hex:i"}} << 1
                                  << "verification mismatch" << QStringList();
}

void TstSimIspAvrdude::avrdude()
{
    QFETCH(QString, fault);
    QFETCH(QList<QStringList>, runs);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    QFETCH(QStringList, readBack);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir work(dir.path());
    // 600 bytes: two full pages and part of a third.
    for (const auto& [name, content] :
         {std::pair{"fw.hex", SimFirmwareImage::intelHex(pattern(600, 1))},
          std::pair{"fw.eep", SimFirmwareImage::intelHex(pattern(20, 2))}}) {
        QFile file(work.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString isp = work.filePath(QStringLiteral("isp"));
    TSimulatorProcess sim(QStringLiteral(ZR5_BOARD_SIM));
    QVERIFY2(sim.Start({"--isp-link", isp, "--isp-fault", fault}), qPrintable(sim.Error()));

    for (qsizetype i = 0; i < runs.size(); ++i) {
        QProcess tool;
        tool.setWorkingDirectory(work.path());
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(m_avrdude, QStringList{"-pm644p", "-cstk500v2", "-P", isp} + runs.at(i));
        QVERIFY(tool.waitForFinished(60'000));
        const QString output = QString::fromLocal8Bit(tool.readAll());
        const bool last = i == runs.size() - 1;
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit, qPrintable(output));
        QVERIFY2(tool.exitCode() == (last ? exitCode : 0), qPrintable(output));
        if (last)
            QVERIFY2(output.contains(text), qPrintable(output));
    }
    for (qsizetype i = 0; i + 1 < readBack.size(); i += 2) {
        QFile file(work.filePath(readBack.at(i)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(readBack.at(i)));
        QCOMPARE(QString::fromLatin1(file.readAll().trimmed()), readBack.at(i + 1));
    }
}

QTEST_GUILESS_MAIN(TstSimIspAvrdude)
#include "tst_simisp_avrdude.moc"

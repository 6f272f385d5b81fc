/*
 * Tests TIntelHexFile's check of firmware text against a memory limit. CheckText returns a Check
 * holding ok, the line of the first fault and a reason; the line is 0 when the fault concerns the
 * whole file. CheckFile adds refusals for files that are missing, not regular or too large, and
 * Describe joins a path, a line and a reason into one message.
 */
#include "TIntelHexFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The check of firmware files before anything is erased.
class TstIntelHexFile : public QObject
{
    Q_OBJECT

private slots:
    void checksRecords_data();
    void checksRecords();
    void refusesWhatCannotBeReadWhole();
};

void TstIntelHexFile::checksRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint32>("limit");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    const quint32 flash = TIntelHexFile::kFlashLimit;
    const quint32 eeprom = TIntelHexFile::kEepromLimit;
    const QByteArray end = ":00000001FF\r\n";
    // Good files: CR LF or LF, lower-case digits, address records, the last
    // byte below the boot loader, start records as toolchains write them.
    QTest::newRow("good") << ":020000000C945E\r\n" + end << flash << 0 << QString();
    QTest::newRow("lower case, LF")
        << QByteArray(":020000000c945e\n:00000001ff\n") << flash << 0 << QString();
    QTest::newRow("last byte below the boot loader")
        << ":02EFFE000C9471\n" + end << flash << 0 << QString();
    // Linear address and start records are accepted next to data.
    QTest::newRow("linear address record and start record")
        << ":020000040000FA\n:0400000300000000F9\n:020000000C945E\n" + end << flash << 0
        << QString();
    QTest::newRow("blank lines around") << "\n:020000000C945E\n\n" + end + "\n"
                                        << flash << 0 << QString();
    // Faults, each with the line it is on.
    QTest::newRow("checksum") << ":020000000C945F\n" + end << flash << 1 << "checksum error";
    QTest::newRow("length") << ":030000000C945E\n" + end << flash << 1
                            << "length does not match the record";
    QTest::newRow("no colon") << "020000000C945E\n" + end << flash << 1
                              << "not a record (no colon)";
    QTest::newRow("not hex") << ":020000000C94XE\n" + end << flash << 1 << "not a hex digit";
    QTest::newRow("odd digits") << ":020000000C945\n" + end << flash << 1
                                << "record too short or odd number of digits";
    QTest::newRow("unknown type") << ":020000060C9458\n" + end << flash << 1
                                  << "unknown record type 6";
    // Two bytes at 0xEFFF reach past the flash limit, and the reason names the address of the
    // record's last byte. The row one byte lower ends inside the limit and passes.
    QTest::newRow("into the boot loader") << ":02EFFF000C9470\n" + end << flash << 1
                                          << "address 0xf000 beyond the memory (0xf000 bytes)";
    QTest::newRow("beyond 64 KiB by a segment record")
        << ":020000021000EC\n:020000000C945E\n" + end << flash << 2
        << "address 0x10001 beyond the memory (0xf000 bytes)";
    QTest::newRow("EEPROM beyond 2 KiB") << ":01080000AA4D\n" + end << eeprom << 1
                                         << "address 0x0800 beyond the memory (0x0800 bytes)";
    // Any text after the end record is refused, on its own line.
    QTest::newRow("text after the end") << ":020000000C945E\n" + end + "garbage\n"
                                        << flash << 3 << "text after the end record";
    QTest::newRow("no end record")
        << QByteArray(":020000000C945E\n") << flash << 0 << "no end record";
    // An end record alone is refused, since no data is present to write.
    QTest::newRow("end record only") << end << flash << 0 << "no data";
    // Empty text is reported as lacking its end record, not as lacking data.
    QTest::newRow("empty") << QByteArray() << flash << 0 << "no end record";
}

void TstIntelHexFile::checksRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(quint32, limit);
    QFETCH(int, line);
    QFETCH(QString, reason);
    const TIntelHexFile::Check check = TIntelHexFile::CheckText(text, limit);
    QCOMPARE(check.reason, reason);
    QCOMPARE(check.line, line);
    QCOMPARE(check.ok, reason.isEmpty());
}

void TstIntelHexFile::refusesWhatCannotBeReadWhole()
{
    QTemporaryDir dir;
    const quint32 flash = TIntelHexFile::kFlashLimit;
    QCOMPARE(TIntelHexFile::CheckFile(dir.filePath("none.hex"), flash).reason,
             QStringLiteral("file not found"));
    QCOMPARE(TIntelHexFile::CheckFile(dir.path(), flash).reason,
             QStringLiteral("not a regular file"));
    QFile big(dir.filePath("big.hex"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // One byte over the maximum size is enough for CheckFile to refuse the file.
    QVERIFY(big.resize(TIntelHexFile::kMaxFileSize + 1));
    big.close();
    QCOMPARE(TIntelHexFile::CheckFile(big.fileName(), flash).reason,
             QStringLiteral("file too large for this memory"));
    // An end record with a wrong checksum, used to show Describe's format.
    const TIntelHexFile::Check bad = TIntelHexFile::CheckText(":00000001FE\n", flash);
    QCOMPARE(TIntelHexFile::Describe("/a/b.hex", bad),
             QStringLiteral("/a/b.hex, line 1: checksum error"));
}

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TstIntelHexFile)
#include "tst_intelhexfile.moc"

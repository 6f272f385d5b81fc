/*
 * Tests TPresetTable, a table of 16 presets of 16 entries for one organ side, and TPresetFile,
 * which writes and reads it as 256 name=value lines. The table tests cover flat indexing, with
 * preset * 16 + entry, the parameter numbers of each side and the dropping of out-of-range writes.
 * The file tests write tables filled with distinct values and check the block layout and entry
 * names. They also read files back: reading goes by line order, not by name, warns about short
 * files and lines without a number, and leaves the table untouched when the file cannot be read or
 * belongs to the other side.
 */
#include "PagesTestFiles.h"
#include "TPresetFile.h"
#include "TPresetTable.h"

#include <QTest>

using Side = TPresetTable::Side;
Q_DECLARE_METATYPE(TPresetTable::Side)

namespace {

// Builds lines "Line<i>=<firstValue + i>", so the value read into flat slot i is firstValue + i
// whenever reading goes by order.
QStringList numberedLines(int count, int firstValue)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("Line%1=%2").arg(i).arg(firstValue + i));
    return lines;
}

// Gives every slot a different value with alternating sign (1, -8, 15, -22, ...), so a value
// landing in the wrong slot or losing its sign shows up.
void fillDistinct(TPresetTable& table)
{
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat)
        table.setAt(flat, (flat % 2 ? -1 : 1) * (flat * 7 + 1));
}

} // namespace

class TstPagesPresets : public QObject
{
    Q_OBJECT

private slots:
    void indexing();
    void outOfRangeIsSafe();

    void entryName_data();
    void entryName();
    void writesPresetBlocks_data();
    void writesPresetBlocks();
    void exportThenImportZeroesDummies_data();
    void exportThenImportZeroesDummies();

    void readLineCounts_data();
    void readLineCounts();
    void readOnlyOrderCounts();
    void malformedLinesReadAsZeroAndWarned();
    void unreadableFileKeepsTable();
    void wrongFileKeepsTable_data();
    void wrongFileKeepsTable();
    void exportFailureKeepsOldFile();
};

void TstPagesPresets::indexing()
{
    TPresetTable lower(Side::Lower);
    // Preset 2, entry 4 is flat slot 2 * 16 + 4 = 36.
    lower.setEntry(2, 4, 64);
    QCOMPARE(lower.at(36), 64);
    // Lower parameters start at 1256, so slot 36 is 1256 + 36 = 1292 and slot 255 is 1511; upper
    // ones start at 1000.
    QCOMPARE(lower.parameterOf(36), 1292);
    QCOMPARE(lower.parameterOf(255), 1511);
    const TPresetTable upper(Side::Upper);
    QCOMPARE(upper.parameterOf(0), 1000);
    QCOMPARE(upper.parameterOf(255), 1255);
    // A new table starts with every entry at 0.
    for (qint32 value : upper.entries())
        QCOMPARE(value, 0);
}

void TstPagesPresets::outOfRangeIsSafe()
{
    TPresetTable table(Side::Upper);
    // Flat slots run 0 to 255 and preset and entry 0 to 15; writes outside these are dropped and
    // reads there return 0.
    table.setAt(256, 5);
    table.setAt(-1, 5);
    table.setEntry(16, 0, 5);
    table.setEntry(0, 16, 5);
    QCOMPARE(table.at(256), 0);
    QCOMPARE(table.entry(0, 16), 0);
    for (qint32 value : table.entries())
        QCOMPARE(value, 0);
}

void TstPagesPresets::entryName_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<int>("flat");
    QTest::addColumn<QString>("name");
    // Upper entries are Drawbar0 to Drawbar8, then VibKnob at 9, Buttons at 10 and Dummy at 11 to
    // 15; flat 48 is preset 3, entry 0.
    QTest::newRow("upper drawbar") << Side::Upper << 48 << "Preset3_Drawbar0";
    QTest::newRow("upper drawbar 8") << Side::Upper << 8 << "Preset0_Drawbar8";
    QTest::newRow("upper vib knob") << Side::Upper << 9 << "Preset0_VibKnob";
    QTest::newRow("upper buttons") << Side::Upper << 10 << "Preset0_Buttons";
    QTest::newRow("upper dummy") << Side::Upper << 11 << "Preset0_Dummy";
    QTest::newRow("upper last") << Side::Upper << 255 << "Preset15_Dummy";
    // Lower entries are Drawbar0 to Drawbar12, then Buttons at 13 and Dummy at 14 and 15; 16 + 12
    // is preset 1, entry 12.
    QTest::newRow("lower pedal") << Side::Lower << 16 + 12 << "Preset1_Drawbar12";
    QTest::newRow("lower buttons") << Side::Lower << 13 << "Preset0_Buttons";
    QTest::newRow("lower dummy") << Side::Lower << 14 << "Preset0_Dummy";
}

void TstPagesPresets::entryName()
{
    QFETCH(Side, side);
    QFETCH(int, flat);
    QFETCH(QString, name);
    QCOMPARE(TPresetFile::entryName(side, flat), name);
}

void TstPagesPresets::writesPresetBlocks_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<QByteArray>("firstBlock");
    // fillDistinct put nonzero values into the dummy slots too, yet every Dummy line is written as
    // 0.
    QTest::newRow("upper") << Side::Upper
                           << QByteArray("Preset0_Drawbar0=1\r\nPreset0_Drawbar1=-8\r\n"
                                         "Preset0_Drawbar2=15\r\nPreset0_Drawbar3=-22\r\n"
                                         "Preset0_Drawbar4=29\r\nPreset0_Drawbar5=-36\r\n"
                                         "Preset0_Drawbar6=43\r\nPreset0_Drawbar7=-50\r\n"
                                         "Preset0_Drawbar8=57\r\nPreset0_VibKnob=-64\r\n"
                                         "Preset0_Buttons=71\r\nPreset0_Dummy=0\r\n"
                                         "Preset0_Dummy=0\r\nPreset0_Dummy=0\r\n"
                                         "Preset0_Dummy=0\r\nPreset0_Dummy=0\r\n");
    QTest::newRow("lower") << Side::Lower
                           << QByteArray("Preset0_Drawbar0=1\r\nPreset0_Drawbar1=-8\r\n"
                                         "Preset0_Drawbar2=15\r\nPreset0_Drawbar3=-22\r\n"
                                         "Preset0_Drawbar4=29\r\nPreset0_Drawbar5=-36\r\n"
                                         "Preset0_Drawbar6=43\r\nPreset0_Drawbar7=-50\r\n"
                                         "Preset0_Drawbar8=57\r\nPreset0_Drawbar9=-64\r\n"
                                         "Preset0_Drawbar10=71\r\nPreset0_Drawbar11=-78\r\n"
                                         "Preset0_Drawbar12=85\r\nPreset0_Buttons=-92\r\n"
                                         "Preset0_Dummy=0\r\nPreset0_Dummy=0\r\n");
}

void TstPagesPresets::writesPresetBlocks()
{
    QFETCH(Side, side);
    QFETCH(QByteArray, firstBlock);
    TPresetTable table(side);
    fillDistinct(table);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.csv");
    QVERIFY(TPresetFile::write(path, table).ok());
    const QByteArray bytes = readFixture(path);
    QVERIFY(bytes.startsWith(firstBlock));
    // 16 presets of 16 lines give 256 lines, each ending in "\r\n", the last one included.
    QCOMPARE(bytes.count("\r\n"), 256);
    QVERIFY(bytes.endsWith("Preset15_Dummy=0\r\n"));
    // Neither a doubled "\n" nor a doubled "\r" may appear, which rules out blank lines and stray
    // carriage returns.
    QVERIFY(!bytes.contains("\n\n") && !bytes.contains("\r\r"));
}

void TstPagesPresets::exportThenImportZeroesDummies_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<int>("firstDummy");
    QTest::newRow("upper") << Side::Upper << 11;
    QTest::newRow("lower") << Side::Lower << 14;
}

void TstPagesPresets::exportThenImportZeroesDummies()
{
    QFETCH(Side, side);
    QFETCH(int, firstDummy);
    TPresetTable table(side);
    fillDistinct(table);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.csv");
    QVERIFY(TPresetFile::write(path, table).ok());

    // Prefilling with 12345 makes any slot that read skips visible, since it would keep that
    // value.
    TPresetTable back(side);
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat)
        back.setAt(flat, 12345);
    const TFileResult result = TPresetFile::read(path, back);
    QVERIFY(result.ok());
    QVERIFY(result.warnings().isEmpty());
    for (int preset = 0; preset < TPresetTable::presetCount; ++preset) {
        for (int entry = 0; entry < TPresetTable::entriesPerPreset; ++entry) {
            // Dummies were written as 0, so they come back as 0 and not as fillDistinct's values;
            // every other entry comes back unchanged.
            const qint32 expected = entry >= firstDummy ? 0 : table.entry(preset, entry);
            QCOMPARE(back.entry(preset, entry), expected);
        }
    }
}

void TstPagesPresets::readLineCounts_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("warnsShort");
    // Lines past 256 are ignored without a warning.
    QTest::newRow("300 lines fill all, ignore the rest") << 300 << 256 << false;
    QTest::newRow("256 lines") << 256 << 256 << false;
    // Twenty lines fill flats 0 to 19, that is preset 0 and entries 0 to 3 of preset 1, and the
    // short file gets one warning.
    QTest::newRow("20 lines fill preset 0 and 4 of preset 1") << 20 << 20 << true;
    // An empty file still reads as ok() but changes nothing and warns once.
    QTest::newRow("empty file keeps all") << 0 << 0 << true;
}

void TstPagesPresets::readLineCounts()
{
    QFETCH(int, lines);
    QFETCH(int, filled);
    QFETCH(bool, warnsShort);
    QTemporaryDir dir;
    const QString path =
        writeFixture(dir, "p.csv", numberedLines(lines, 100).join("\r\n").toLatin1());
    TPresetTable table(Side::Upper);
    // -1 marks slots that the file did not reach.
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat)
        table.setAt(flat, -1);
    const TFileResult result = TPresetFile::read(path, table);
    QVERIFY(result.ok());
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat)
        QCOMPARE(table.at(flat), flat < filled ? 100 + flat : -1);
    QCOMPARE(result.warnings().size(), warnsShort ? 1 : 0);
}

void TstPagesPresets::readOnlyOrderCounts()
{
    TPresetTable table(Side::Lower);
    // Only the position of a line decides its slot: "Preset9_Buttons" lands in slot 0 and a line
    // with an empty name still counts.
    QVERIFY(
        TPresetFile::fillFromLines({"Preset9_Buttons=5", "anything=7", "=-3", "a=b=4"}, table, "t")
            .ok());
    QCOMPARE(table.at(0), 5);
    QCOMPARE(table.at(1), 7);
    QCOMPARE(table.at(2), -3);
    // In "a=b=4" the value read is "b=4", which is not a number, so it becomes 0 and not 4.
    QCOMPARE(table.at(3), 0);
}

void TstPagesPresets::malformedLinesReadAsZeroAndWarned()
{
    QStringList lines = numberedLines(256, 1);
    // A line without "=" still takes its slot, so the lines after it keep their positions.
    lines[3] = "Preset0_Drawbar3";
    lines[7] = "Preset0_Drawbar7=";
    lines[8] = "Preset0_Drawbar8=12x";
    // Surrounding spaces are allowed in a value, so " 4" reads as 4, while "12x" and an empty
    // value read as 0.
    lines[9] = "Preset0_VibKnob= 4";
    TPresetTable table(Side::Upper);
    const TFileResult result = TPresetFile::fillFromLines(lines, table, "presets.csv");
    QVERIFY(result.ok());
    QCOMPARE(table.at(3), 0);
    QCOMPARE(table.at(7), 0);
    QCOMPARE(table.at(8), 0);
    QCOMPARE(table.at(9), 4);
    QCOMPARE(table.at(10), 11);
    QCOMPARE(result.warningConsoleTexts(),
             QStringList{"##### Warning: No number in presets.csv, read as 0: lines 4, 8, 9"});
}

void TstPagesPresets::unreadableFileKeepsTable()
{
    QTemporaryDir dir;
    TPresetTable table(Side::Upper);
    table.setAt(5, 77);
    const TFileResult result = TPresetFile::read(dir.filePath("absent.csv"), table);
    QVERIFY(!result.ok());
    QVERIFY(result.message().contains("absent.csv"));
    // A failed open leaves the table as it was.
    QCOMPARE(table.at(5), 77);
    // throwIfFailed turns a failed result into std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, result.throwIfFailed());
}

void TstPagesPresets::wrongFileKeepsTable_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("said");
    QTest::newRow("organ table file")
        << Side::Upper
        << QStringList{"Number,Name,Value,Editor,Max", "401,\"Drawbar 16\",127,TrackBar,127"}
        << "no preset file";
    QTest::newRow("plain words") << Side::Lower << QStringList{"hello", "world"}
                                 << "no preset file";
    QTest::newRow("lower file as upper")
        << Side::Upper << TPresetFile::formatLines(TPresetTable(Side::Lower))
        << "line 10: Preset0_Drawbar9 belongs to a file of lower/pedal presets";
    QTest::newRow("upper file as lower")
        << Side::Lower << TPresetFile::formatLines(TPresetTable(Side::Upper))
        << "line 10: Preset0_VibKnob belongs to a file of upper presets";
}

void TstPagesPresets::wrongFileKeepsTable()
{
    QFETCH(Side, side);
    QFETCH(QStringList, lines);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = writeFixture(dir, "zr5_chosen.csv", lines.join("\r\n").toLatin1());
    TPresetTable table(side);
    // Every slot is set to 64 so that any change made before the refusal would show.
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat)
        table.setAt(flat, 64);
    const TFileResult result = TPresetFile::read(path, table);
    QVERIFY(!result.ok());
    QVERIFY2(result.message().contains("zr5_chosen.csv"), qPrintable(result.message()));
    QVERIFY2(result.message().contains(said), qPrintable(result.message()));
    // A refused file changes no slot, not even those before the line that showed the mismatch.
    for (int flat = 0; flat < TPresetTable::entryCount; ++flat)
        QCOMPARE(table.at(flat), 64);
}

void TstPagesPresets::exportFailureKeepsOldFile()
{
    // The target path is taken by a folder, so the new file cannot replace it.
    QTemporaryDir dir;
    // A folder takes the target name, so write cannot put a file there.
    QVERIFY(QDir(dir.path()).mkdir("taken.csv"));
    writeFixture(dir, "taken.csv/inside.txt", "old");
    const TFileResult result =
        TPresetFile::write(dir.filePath("taken.csv"), TPresetTable(Side::Upper));
    QVERIFY(!result.ok());
    // The folder and its contents stay as they were.
    QCOMPARE(readFixture(dir.filePath("taken.csv/inside.txt")), QByteArray("old"));
    // No file is left beside the folder, so a failed write does not leave a partial or temporary
    // file in the directory.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

QTEST_GUILESS_MAIN(TstPagesPresets)
#include "tst_pages_presets.moc"

#include "BoardFactoryValues.h"
#include "TPageTable.h"
#include "TPageTableFile.h"
#include "TPresetFile.h"
#include "TPresetTable.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using Values = QMap<int, int>;

namespace {
const QString kOrgan = QStringLiteral("zr5_organ_defaults.csv");

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
}

QByteArray utf16le(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

// Values whose key lies in [first, first + count).
Values slice(const Values& values, int first, int count)
{
    Values out;
    for (auto it = values.lowerBound(first); it != values.cend() && it.key() < first + count; ++it)
        out.insert(it.key(), it.value());
    return out;
}
} // namespace

// The simulated board's own reader of the shipped table files. The expected
// values come from the file format, row by row; the program's readers are
// used only to check that both agree on the files that ship.
class TstSimFactoryValues : public QObject
{
    Q_OBJECT

private slots:
    void pageFileColumnTwo_data();
    void pageFileColumnTwo();
    void presetFileLinesInOrder();
    void shippedFilesReadAsTheProgramReadsThem();
};

void TstSimFactoryValues::pageFileColumnTwo_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Values>("expected");
    QTest::addColumn<int>("problems");

    QTest::newRow("awkward rows")
        << QByteArray("Number,Name,Value,Editor\r\n"
                      "# a comment is a row without a number\r\n"
                      "\r\n"
                      "430,\"Organ Model\",7,OrganModel\r\n"
                      "431,Pr\xE9"
                      "ampli,12\r\n"                           // Windows-1252 e acute, unquoted
                      "432, \"Caf\x80 \"\"Bar\"\"\" , -5 \r\n" // euro sign, doubled quotes, blanks
                      "433,Two Words,9\r\n"        // a blank splits: column 2 is "Words"
                      "434,,77\r\n"                // an empty field is still a column
                      "  435\t,Tabbed,\t21\n"      // LF alone, tabs around fields
                      "436,\"comma, inside\",+8\r" // CR alone
                      "437,NoValue\r\n"            // no third field
                      "438,Extra,3,x,y,z\r\n"      // fields beyond the header's are dropped
                      "word,NotANumber,99\r\n"
                      "439,Big,99999999999\r\n" // beyond 32 bits: not a number
                      "440,Last,40")            // no line break at the end
        << Values{{430, 7}, {431, 12}, {432, -5}, {433, 0}, {434, 77}, {435, 21},
                  {436, 8}, {437, 0},  {438, 3},  {439, 0}, {440, 40}}
        << 4; // the four other files are missing
    QTest::newRow("UTF-16 with byte-order mark")
        << utf16le(QStringLiteral("Number,Name,Value\r\n600,\"Horn \u00e9\",48\r\n601,Drum,30\r\n"))
        << Values{{600, 48}, {601, 30}} << 4;
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBFNumber,Name,Value\r\n600,Horn,48\r\n") << Values{{600, 48}} << 4;
    QTest::newRow("quoted comma in the header still adds a column")
        << QByteArray("Number,\"Name,Long\"\r\n600,Horn,48\r\n") << Values{{600, 48}} << 4;
    QTest::newRow("two columns: no value column")
        << QByteArray("Number,Name\r\n600,Horn,48\r\n") << Values{{600, 0}} << 4;
    QTest::newRow("empty file") << QByteArray() << Values{} << 5;
}

void TstSimFactoryValues::pageFileColumnTwo()
{
    QFETCH(QByteArray, file);
    QFETCH(Values, expected);
    QFETCH(int, problems);
    QTemporaryDir dir;
    writeFile(QDir(dir.path()).filePath(kOrgan), file);
    const BoardFactoryValues::Result result = BoardFactoryValues::load(dir.path());
    QCOMPARE(result.values, expected);
    QCOMPARE(result.problems.size(), problems);
}

void TstSimFactoryValues::presetFileLinesInOrder()
{
    QTemporaryDir dir;
    // Short upper file: the names are not read, only the order of the lines.
    writeFile(QDir(dir.path()).filePath(QStringLiteral("zr5_upper_presets.csv")),
              "Preset0_Drawbar0=127\r\n"
              "no equals sign\r\n"
              "Anything=-3\n"
              "a=b=4\r\n"
              "Preset0_Drawbar4= 12 \r");
    // Long lower file: lines after the 256th belong to no entry.
    QByteArray lower;
    for (int k = 0; k < 300; ++k)
        lower += "Preset_x=" + QByteArray::number(k) + "\r\n";
    writeFile(QDir(dir.path()).filePath(QStringLiteral("zr5_lower_presets.csv")), lower);

    const BoardFactoryValues::Result result = BoardFactoryValues::load(dir.path());
    const Values upper = slice(result.values, 1000, 256);
    QCOMPARE(upper.size(), 256);
    QCOMPARE(slice(upper, 1000, 5),
             (Values{{1000, 127}, {1001, 0}, {1002, -3}, {1003, 0}, {1004, 12}}));
    QCOMPARE(upper.value(1255, -1), 0);
    const Values lower256 = slice(result.values, 1256, 300);
    QCOMPARE(lower256.size(), 256);
    QCOMPARE(lower256.value(1256), 0);
    QCOMPARE(lower256.value(1511), 255);
    // Three page files missing, and the short preset file told.
    QCOMPARE(result.problems.size(), 4);
    QVERIFY2(result.problems.join('\n').contains(QLatin1String("zr5_upper_presets.csv")),
             qPrintable(result.problems.join('\n')));
}

void TstSimFactoryValues::shippedFilesReadAsTheProgramReadsThem()
{
    const QDir data(QStringLiteral(ZR5_DATA_DIR));
    Values program;
    for (const QString& name : BoardFactoryValues::pageFileNames()) {
        TPageTable table(0, 0);
        QVERIFY(TPageTableFile::read(data.filePath(name), table).ok());
        for (int row = 1; row <= table.dataRowCount(); ++row) {
            if (const std::optional<int> number = table.ParameterNumberOf(row))
                program.insert(*number, table.CellInt(TPageTable::valueColumn, row));
        }
    }
    const std::pair<TPresetTable::Side, QString> presets[] = {
        {TPresetTable::Side::Upper, BoardFactoryValues::upperPresetFileName()},
        {TPresetTable::Side::Lower, BoardFactoryValues::lowerPresetFileName()},
    };
    for (const auto& [side, name] : presets) {
        TPresetTable table(side);
        QVERIFY(TPresetFile::read(data.filePath(name), table).ok());
        for (int k = 0; k < TPresetTable::entryCount; ++k)
            program.insert(table.parameterOf(k), table.at(k));
    }

    const BoardFactoryValues::Result board = BoardFactoryValues::load(data.path());
    QVERIFY2(board.problems.isEmpty(), qPrintable(board.problems.join('\n')));
    QVERIFY(program.size() > 600);
    QCOMPARE(board.values, program);
}

QTEST_GUILESS_MAIN(TstSimFactoryValues)
#include "tst_simfactoryvalues.moc"

/*
 * Checks page CSV export and import through the file dialogs. Each test fills a TPageTable, queues
 * file names in a ScriptedPrompter, and calls TPageImportExport::Export or Import. It then checks
 * the returned TFileResult, the bytes on disk, the table cells and the stored path. init runs
 * before each call, so every test gets a fresh prompter, folder and pair of dialog templates, and
 * no queued answers or files carry over. The failure tests require that the table, its column
 * count, an older file and the stored path all stay as they were, and that the message names the
 * file in native form. FileSizeLimit makes a write fail on purpose.
 */
#include "PagesTestFiles.h"
#include "ScriptedPrompter.h"
#include "TPageImportExport.h"
#include "TPageTable.h"
#include "TPresetFile.h"
#include "TPresetTable.h"
#include "TWin1252Codec.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using Page = TPageImportExport::Page;
// Registers Page with Qt's meta-type system, so data functions can declare Page columns and QFETCH
// can read them back.
Q_DECLARE_METATYPE(TPageImportExport::Page)

namespace {
// Takes every row, header row 0 included, so a whole table can be compared before and after a
// cancel or a failed import.
QList<QStringList> cellsOf(const TPageTable& table)
{
    QList<QStringList> rows;
    for (int row = 0; row < table.rowCount(); ++row)
        rows << table.rowCells(row);
    return rows;
}

// Files beyond limit bytes cannot be written while it lives: the write fails
// with "File too large", also for a process that may write anywhere.
class FileSizeLimit
{
public:
    // Saves both limits as found so the destructor can put them back, then installs the signal
    // setting and the lowered limit for the rest of the object's life.
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process when a write passes the limit; when it is ignored,
        // the write call fails with EFBIG instead, and the code under test can report that.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Only the soft limit is lowered and the hard limit is kept, so an unprivileged process
        // can raise it again in the destructor.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores the limit and the previous handler on scope exit, so checks that run after the
    // guarded block are not limited.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};
} // namespace

// Export and import of a table page through the file dialogs, with the
// dialogs answered by script.
class TstPagesImportExport : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void dialogsAndCancel_data();
    void dialogsAndCancel();
    void exportThenImportGivesSameCells_data();
    void exportThenImportGivesSameCells();
    void headerCommaAddsColumnOnEveryRoundTrip();
    void failedExportKeepsOldFile_data();
    void failedExportKeepsOldFile();
    void failedImportKeepsTable_data();
    void failedImportKeepsTable();
    void wrongFileKeepsPageAndNamesLine_data();
    void wrongFileKeepsPageAndNamesLine();
    void encodingsWithoutMarkAreRecognised_data();
    void encodingsWithoutMarkAreRecognised();
    void emptyValueReadsAsZero_data();
    void emptyValueReadsAsZero();

private:
    // The program's two dialog templates as the window sets them up.
    Prompter::FileRequest m_open;
    // Each Export or Import call is handed one of these templates; dialogsAndCancel checks what
    // the prompter actually received.
    Prompter::FileRequest m_save;
    // Records each dialog in fileAsks and answers it from the queued fileNames.
    ScriptedPrompter m_prompter;
    // Held by pointer so init can swap in a new, empty folder for every test; the previous
    // QTemporaryDir is removed with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls init before each test function, once per data row, so no row sees another row's
// files or prompter answers.
void TstPagesImportExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompter = ScriptedPrompter();
    m_open = Prompter::FileRequest();
    m_open.initialDir = m_dir->path();
    // Default suffix "hex" and no filter chosen: the dialogs must show suffix "csv" and the import
    // CSV filter, so Import and Export have to set both rather than pass this template on
    // unchanged.
    m_open.defaultSuffix = QStringLiteral("hex");
    m_open.filters = QStringList{"FPGA Sound Engine BIT (fpga*.bit)", "Firmware HEX (zr*.hex)",
                                 "Import CSV (zr*.csv)", "ScanCore DAT (zr*.dat)"};
    m_save = Prompter::FileRequest();
    m_save.initialDir = m_dir->path();
    m_save.filters = QStringList{"Export Data (*.csv)"};
}

// One row per page and direction: whether a save dialog is expected, its title, and the filter
// that must be preselected.
void TstPagesImportExport::dialogsAndCancel_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::newRow("export organ") << Page::Organ << true << "ZR5 Export Organ Data File"
                                  << "Export Data (*.csv)";
    QTest::newRow("export rotary") << Page::Rotary << true << "ZR5 Export Leslie Data File"
                                   << "Export Data (*.csv)";
    QTest::newRow("export midi cc") << Page::MidiCC << true << "ZR5 Export MIDI CC Data File"
                                    << "Export Data (*.csv)";
    QTest::newRow("import organ") << Page::Organ << false << "ZR5 Import Organ Data File"
                                  << "Import CSV (zr*.csv)";
    QTest::newRow("import rotary") << Page::Rotary << false << "ZR5 Import Leslie Data File"
                                   << "Import CSV (zr*.csv)";
    QTest::newRow("import midi cc") << Page::MidiCC << false << "ZR5 Import MIDI CC Data File"
                                    << "Import CSV (zr*.csv)";
}

void TstPagesImportExport::dialogsAndCancel()
{
    QFETCH(Page, page);
    QFETCH(bool, save);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    // Constructor takes rows, then columns; row 0 is the header row.
    TPageTable table(3, 3);
    table.setRowCells(1, {"430", "Name", "7"});
    const QList<QStringList> before = cellsOf(table);
    // stored holds the path of the last file that worked; a cancel must leave it as it is.
    QString stored = QStringLiteral("/old/zr5_table.csv");

    // No scripted file name: the user cancels.
    const std::optional<TFileResult> result =
        save ? TPageImportExport::Export(m_prompter, m_save, page, table, stored)
             : TPageImportExport::Import(m_prompter, m_open, page, table, stored);

    // An empty optional means the user cancelled; any answered dialog yields a TFileResult, even a
    // failed one.
    QVERIFY(!result);
    QCOMPARE(m_prompter.fileAsks.size(), 1);
    const ScriptedPrompter::FileAsk& ask = m_prompter.fileAsks.first();
    QCOMPARE(ask.save, save);
    QCOMPARE(ask.request.title, title);
    // The preselected filter is found through filterIndex, so either a wrong list or a wrong index
    // fails this check.
    QCOMPARE(ask.request.filters.value(ask.request.filterIndex), filter);
    QCOMPARE(ask.request.defaultSuffix, QStringLiteral("csv"));
    QCOMPARE(ask.request.initialDir, m_dir->path());
    QCOMPARE(stored, QStringLiteral("/old/zr5_table.csv"));
    QCOMPARE(cellsOf(table), before);
    // A cancelled export must leave the folder with no files at all.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{});
}

// For each row: the cell placed in the table, the data line that export must write, and the cell
// that import returns.
void TstPagesImportExport::exportThenImportGivesSameCells_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("number") << "12" << QByteArray("430,12,9") << "12";
    QTest::newRow("blank inside") << "Key Click" << QByteArray("430,\"Key Click\",9")
                                  << "Key Click";
    QTest::newRow("comma") << "Vib, Chorus" << QByteArray("430,\"Vib, Chorus\",9") << "Vib, Chorus";
    QTest::newRow("double quotes")
        << "say \"hi\"" << QByteArray("430,\"say \"\"hi\"\"\",9") << "say \"hi\"";
    QTest::newRow("single space") << " " << QByteArray("430,\" \",9") << " ";
    // Comes back as a single space, which reads as 0 just as well.
    QTest::newRow("empty") << "" << QByteArray("430,,9") << " ";
}

void TstPagesImportExport::exportThenImportGivesSameCells()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, line);
    QFETCH(QString, readBack);
    TPageTable table(2, 3);
    table.setRowCells(0, {"Number", "Name", "Value"});
    table.setRowCells(1, {"430", cell, "9"});
    const QString path = QDir(m_dir->path()).filePath("zr_out.csv");
    QString stored;
    // Two answers: the first goes to the export's save dialog, the second to the import's open
    // dialog.
    m_prompter.fileNames << path << path;

    const std::optional<TFileResult> written =
        TPageImportExport::Export(m_prompter, m_save, Page::Organ, table, stored);
    QVERIFY(written && written->ok());
    QCOMPARE(stored, path);
    // Lines end in CRLF. A field is quoted only when it holds a blank, a comma or a quote, and
    // inner quotes are doubled: "say \"hi\"" is written as "say ""hi""" in quotes.
    QCOMPARE(readFixture(path), "Number,Name,Value\r\n" + line + "\r\n");

    // Starting at 129 by 6 proves that import replaces the table's size with the file's 2 rows and
    // 3 columns, rather than writing into the old grid.
    TPageTable again(129, 6);
    stored.clear();
    const std::optional<TFileResult> read =
        TPageImportExport::Import(m_prompter, m_open, Page::Organ, again, stored);
    QVERIFY(read && read->ok());
    QCOMPARE(stored, path);
    QCOMPARE(again.rowCount(), 2);
    QCOMPARE(again.columnCount(), 3);
    QCOMPARE(again.rowCells(0), table.rowCells(0));
    QCOMPARE(again.rowCells(1), (QStringList{"430", readBack, "9"}));
}

// A header cell with a comma survives each export and import as text, yet each round trip adds one
// column to the table. The test pins this at 4, 5 and 6 columns, with the data cell still in
// column 2.
void TstPagesImportExport::headerCommaAddsColumnOnEveryRoundTrip()
{
    TPageTable table(2, 3);
    table.setRowCells(0, {"Number", "Name, long", "Value"});
    table.setRowCells(1, {"600", "Key", "1"});
    const QString path = QDir(m_dir->path()).filePath("zr_header.csv");
    QString stored;
    for (int trip = 1; trip <= 3; ++trip) {
        m_prompter.fileNames << path << path;
        QVERIFY(TPageImportExport::Export(m_prompter, m_save, Page::Rotary, table, stored)->ok());
        QVERIFY(TPageImportExport::Import(m_prompter, m_open, Page::Rotary, table, stored)->ok());
        QCOMPARE(table.columnCount(), 3 + trip);
        // cell takes the column first and the row second: column 1 of header row 0.
        QCOMPARE(table.cell(1, 0), QStringLiteral("Name, long"));
        QCOMPARE(table.cell(2, 1), QStringLiteral("1"));
    }
}

void TstPagesImportExport::failedExportKeepsOldFile_data()
{
    QTest::addColumn<bool>("presets");
    QTest::newRow("page table") << false;
    QTest::newRow("preset file") << true;
}

void TstPagesImportExport::failedExportKeepsOldFile()
{
    QFETCH(bool, presets);
    const QByteArray old("Number,Name,Value\r\n430,Old,1\r\n");
    const QString path = writeFixture(*m_dir, QStringLiteral("zr_keep.csv"), old);
    // Both new files are far larger than the limit.
    TPageTable table(400, 3);
    for (int row = 0; row < table.rowCount(); ++row)
        table.setRowCells(row, {QString::number(row), "A parameter name", "255"});
    TPresetTable presetTable(TPresetTable::Side::Upper);

    TFileResult result;
    QString stored = QStringLiteral("before");
    {
        // The 1024-byte limit holds only inside this block; readFixture and the directory listing
        // below run under the normal limit.
        const FileSizeLimit limit(1024);
        if (presets) {
            result = TPresetFile::write(path, presetTable);
        } else {
            m_prompter.fileNames << path;
            // A file name is queued, so Export returns a result and dereferencing it is valid.
            result = *TPageImportExport::Export(m_prompter, m_save, Page::MidiCC, table, stored);
        }
    }

    QVERIFY(!result.ok());
    QVERIFY2(result.message().endsWith(QStringLiteral("File too large")),
             qPrintable(result.message()));
    QCOMPARE(readFixture(path), old);
    // Hidden entries are listed too, so any stray file left by the failed write would show; only
    // the old file may remain, with its old bytes.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zr_keep.csv"});
    // The message shows the path with native separators, so that form is what is searched for.
    const QString shown = QDir::toNativeSeparators(path);
    QVERIFY2(result.message().contains(shown), qPrintable(result.message()));
    // The system's reason follows the file name.
    QVERIFY2(result.message().section(shown, 1).size() > 3, qPrintable(result.message()));
    // Only the export path takes stored; TPresetFile::write has no such argument.
    if (!presets)
        QCOMPARE(stored, QStringLiteral("before"));
}

void TstPagesImportExport::failedImportKeepsTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("no such file") << "zr_absent.csv" << QByteArray();
    QTest::newRow("empty file") << "zr_empty.csv" << QByteArray("");
    // Three ways to fail before any content is parsed: a missing path, a file of zero bytes, and a
    // folder carrying a CSV name.
    QTest::newRow("a folder") << "zr_folder.csv" << QByteArray();
}

void TstPagesImportExport::failedImportKeepsTable()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    const QString path = QDir(m_dir->path()).filePath(name);
    // A null QByteArray (the "no such file" row) writes nothing. The non-null empty one from
    // QByteArray("") writes a file of zero bytes, and the folder row makes a directory instead.
    if (name == QLatin1String("zr_folder.csv"))
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    else if (!contents.isNull())
        writeFixture(*m_dir, name, contents);
    TPageTable table(3, 3);
    table.setRowCells(1, {"430", "Name", "7"});
    const QList<QStringList> before = cellsOf(table);
    QString stored;
    m_prompter.fileNames << path;

    const std::optional<TFileResult> result =
        TPageImportExport::Import(m_prompter, m_open, Page::Organ, table, stored);

    // A name was answered, so a result exists, and it must report failure.
    QVERIFY(result && !result->ok());
    QVERIFY2(result->message().contains(QDir::toNativeSeparators(path)),
             qPrintable(result->message()));
    QCOMPARE(cellsOf(table), before);
    // The next start loads the stored file again: it stays the one that worked.
    QCOMPARE(stored, QString());
}

namespace {
// The organ layout has Editor and Max columns, and Max bounds each row's value. The rotary and
// MIDI CC layouts have three columns.
const QByteArray kOrganHeader("Number,Name,Value,Editor,Max\r\n");
const QByteArray kRotaryHeader("Number,Name,Value\r\n");
const QByteArray kMidiHeader("Number,Controller,Target\r\n");

// Plain text as UTF-16 without a byte-order mark.
QByteArray utf16(const QString& text, bool littleEndian)
{
    // Writes each QChar as two bytes, high byte first for big-endian and low byte first for
    // little-endian, with no byte-order mark, so import must detect the encoding from the bytes
    // alone.
    QByteArray bytes;
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        // QByteArray{1, low} is one byte holding low, and the second byte is appended to it.
        bytes += littleEndian ? QByteArray{1, low} + high : QByteArray{1, high} + low;
    }
    return bytes;
}

// Header plus one data row whose number lies in the page's own range: 437 for organ, 600 for
// rotary, 3000 for MIDI CC.
TPageTable pageWithOneRow(Page page)
{
    TPageTable table(2, page == Page::Organ ? 5 : 3);
    table.setRowCells(0, {"Number", "Name", "Value", "Editor", "Max"});
    table.setRowCells(1, {page == Page::Organ    ? "437"
                          : page == Page::Rotary ? "600"
                                                 : "3000",
                          "Before", "7", "None", "127"});
    return table;
}
} // namespace

// Each row gives the page to import into, the file bytes, the line number the message must name
// (header = 1), and a phrase it must contain.
void TstPagesImportExport::wrongFileKeepsPageAndNamesLine_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("what");

    QTest::newRow("one column") << Page::Organ << QByteArray("Number\r\n437\r\n") << 1
                                << "1 column";
    QTest::newRow("preset file as organ data")
        << Page::Organ << QByteArray("Preset0_Drawbar0=127\r\nPreset0_Drawbar1=0\r\n") << 1
        << "preset file";
    QTest::newRow("no header line")
        << Page::Rotary << QByteArray("600,Horn,48\r\n") << 1 << "header";
    QTest::newRow("non-numeric value")
        << Page::Organ << kOrganHeader + "437,Tune,64,None,127\r\n438,Transpose,abc,None,24\r\n"
        << 3 << "\"abc\"";
    // 99999999999 does not fit in a 32-bit int, so the value is rejected as not a number rather
    // than range-checked.
    QTest::newRow("value beyond 32 bits")
        << Page::Rotary << kRotaryHeader + "600,Horn,99999999999\r\n"
        << 2 << "not a number";
    // 999 exceeds this row's own Max of 127 from the Editor/Max columns.
    QTest::newRow("value above the row's maximum")
        << Page::Organ << kOrganHeader + "475,\"Lower Key\",999,None,127\r\n"
        << 2 << "0 to 127";
    // Rotary rows carry no Max column; their values are bounded by 0 to 255.
    QTest::newRow("rotary value above 255") << Page::Rotary << kRotaryHeader + "600,Horn,256\r\n"
                                            << 2 << "0 to 255";
    QTest::newRow("maximum not a number")
        << Page::Organ << kOrganHeader + "431,Leak,20,TrackBar,lots\r\n"
        << 2 << "maximum";
    // 600 lies outside the organ range 1 to 599, so the file is taken for another page's data.
    QTest::newRow("rotary file as organ data")
        << Page::Organ << kOrganHeader + "600,Horn,48,TrackBar,255\r\n"
        << 2 << "Organ page (1 to 599)";
    QTest::newRow("organ file as midi cc data") << Page::MidiCC << kMidiHeader + "430,Model,0\r\n"
                                                << 2 << "MIDI CC page";
    // MIDI CC rows must run through consecutive controllers: 3000 then 3002 skips controller 1,
    // and the error is reported at 3002's line.
    QTest::newRow("midi cc rows out of order")
        << Page::MidiCC << kMidiHeader + "3000,CC0,0\r\n3002,CC2,0\r\n"
        << 3 << "controller 1";
    QTest::newRow("parameter twice")
        << Page::Rotary << kRotaryHeader + "600,A,1\r\n601,B,2\r\n600,C,3\r\n"
        << 4 << "first on line 2";
    // An unquoted name with blanks is refused even without a comma, matching export, which always
    // quotes blanks.
    QTest::newRow("spreadsheet csv without quotes")
        << Page::Rotary << kRotaryHeader + "600,Cab1 Horn Slow,48\r\n"
        << 2 << "double quotes";
    QTest::newRow("number not a number") << Page::Rotary << kRotaryHeader + "600,A,1\r\nsix,B,2\r\n"
                                         << 3 << "\"six\"";
    QTest::newRow("header only") << Page::Rotary << kRotaryHeader << 1 << "no parameter rows";
    // A line with no third field is an error with value "", unlike an empty field after a comma,
    // which emptyValueReadsAsZero accepts as 0.
    QTest::newRow("line cut before its value")
        << Page::Rotary << kRotaryHeader + "600,A,1\r\n601,Drum\r\n"
        << 3 << "value \"\"";
    // The length 14 is passed because the bytes include zeros, at which a plain C-string
    // construction would stop.
    QTest::newRow("binary junk") << Page::Organ
                                 << QByteArray("\x7F"
                                               "ELF\x02\x01\x01\x00\x00\x00\x03\x00>",
                                               14)
                                 << 1 << "not a text file";
    QTest::newRow("zero byte on line 3")
        << Page::Rotary << kRotaryHeader + "600,A,1\r\n601,B" + QByteArray(1, '\0') + "xyz\r\n"
        << 3 << "not a text file";
    QTest::newRow("utf-16 without mark, wrong value")
        << Page::Rotary << utf16("Number,Name,Value\r\n600,Horn,fast\r\n", true) << 2 << "\"fast\"";
}

// Any import error must leave the cells, the column count and stored as they were, and name the
// file, the line and the reason.
void TstPagesImportExport::wrongFileKeepsPageAndNamesLine()
{
    QFETCH(Page, page);
    QFETCH(QByteArray, contents);
    QFETCH(int, line);
    QFETCH(QString, what);
    const QString path = writeFixture(*m_dir, QStringLiteral("zr_wrong.csv"), contents);
    TPageTable table = pageWithOneRow(page);
    const QList<QStringList> before = cellsOf(table);
    const int columnsBefore = table.columnCount();
    QString stored;
    m_prompter.fileNames << path;

    const std::optional<TFileResult> result =
        TPageImportExport::Import(m_prompter, m_open, page, table, stored);

    QVERIFY(result && !result->ok());
    QCOMPARE(cellsOf(table), before);
    QCOMPARE(table.columnCount(), columnsBefore);
    const QString message = result->message();
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("line %1:").arg(line)), qPrintable(message));
    QVERIFY2(message.contains(what), qPrintable(message));
    QCOMPARE(stored, QString());
}

void TstPagesImportExport::emptyValueReadsAsZero_data()
{
    // An empty field is the format's way of writing 0, and a single space is
    // how export writes such a cell: a file the program wrote comes back.
    QTest::addColumn<Page>("page");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("organ, nothing between commas")
        << Page::Organ << kOrganHeader + "437,Tune,,None,127\r\n";
    QTest::newRow("organ, empty maximum too")
        << Page::Organ << kOrganHeader + "437,Tune,,None,\r\n";
    QTest::newRow("rotary, trailing comma") << Page::Rotary << kRotaryHeader + "600,Horn,\r\n";
    QTest::newRow("midi cc, quoted space as export writes it")
        << Page::MidiCC << kMidiHeader + "3000,CC0,\" \"\r\n";
}

void TstPagesImportExport::emptyValueReadsAsZero()
{
    QFETCH(Page, page);
    QFETCH(QByteArray, contents);
    const QString path = writeFixture(*m_dir, QStringLiteral("zr_empty_value.csv"), contents);
    TPageTable table = pageWithOneRow(page);
    QString stored;
    m_prompter.fileNames << path;

    const std::optional<TFileResult> result =
        TPageImportExport::Import(m_prompter, m_open, page, table, stored);

    QVERIFY(result);
    QVERIFY2(result->ok(), qPrintable(result->message()));
    // The empty value is stored as a single space, the same form export writes, and CellInt reads
    // it as 0.
    QCOMPARE(table.cell(TPageTable::valueColumn, 1), QStringLiteral(" "));
    QCOMPARE(table.CellInt(TPageTable::valueColumn, 1), 0);
    // Only a successful import updates stored.
    QCOMPARE(stored, path);
}

// The same text with non-ASCII letters in four encodings, none with a byte-order mark, must all
// import to the same cells.
void TstPagesImportExport::encodingsWithoutMarkAreRecognised_data()
{
    QTest::addColumn<QByteArray>("contents");
    const QString text =
        QStringLiteral("Number,Name,Value\r\n600,\"L\u00E4uten Gr\u00F6\u00DFe\",48\r\n");
    QTest::newRow("utf-8") << text.toUtf8();
    QTest::newRow("windows-1252") << TWin1252Codec::encode(text);
    QTest::newRow("utf-16 le") << utf16(text, true);
    QTest::newRow("utf-16 be") << utf16(text, false);
}

void TstPagesImportExport::encodingsWithoutMarkAreRecognised()
{
    QFETCH(QByteArray, contents);
    const QString path = writeFixture(*m_dir, QStringLiteral("zr_umlauts.csv"), contents);
    TPageTable table = pageWithOneRow(Page::Rotary);
    QString stored;
    m_prompter.fileNames << path;

    const std::optional<TFileResult> result =
        TPageImportExport::Import(m_prompter, m_open, Page::Rotary, table, stored);

    QVERIFY2(result && result->ok(), result ? qPrintable(result->message()) : "cancelled");
    QCOMPARE(table.rowCells(1),
             (QStringList{"600", QStringLiteral("L\u00E4uten Gr\u00F6\u00DFe"), "48"}));
}

QTEST_GUILESS_MAIN(TstPagesImportExport)
#include "tst_pages_importexport.moc"

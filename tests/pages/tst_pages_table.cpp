/*
 * Tests TDecimal's strict parsing of 32-bit integers, TPageTable as a resizable grid of text
 * cells, and the organ-table lookups on TPageTable and TPageModel. organFrom builds a table from
 * CSV lines through TPageTableFile. The lookups treat row 0 as the header, find a row by the
 * number in column 0 and read or write its column 2. They take the first match, skip rows whose
 * column 0 is not a number and refuse numbers outside the page's range. The TPageModel versions
 * also report such rows to a host, and a table keeps the page's range when it is assigned or
 * copied.
 */
#include "RecordingHost.h"
#include "TDecimal.h"
#include "TPageModel.h"
#include "TPageTable.h"
#include "TPageTableFile.h"

#include <QTest>

namespace {

// An organ table from CSV lines, as a file would give it.
TPageTable organFrom(const QStringList& lines)
{
    // The initial size is only a start; fillFromLines gives the table its final shape from the
    // lines.
    TPageTable table(1, 1);
    // A fixture that fails to load stops the run, because the tests below would otherwise check an
    // empty table.
    if (!TPageTableFile::fillFromLines(lines, table, "fixture").ok())
        qFatal("bad fixture");
    return table;
}

const QString kHeader = QStringLiteral("Number,Name,Value,Editor,Max,Comment");

} // namespace

class TstPagesTable : public QObject
{
    Q_OBJECT

private slots:
    void decimal_data();
    void decimal();

    void initialSizes();
    void resizeKeepsCells();
    void outsideCellsAreSafe();

    void organValueOf_data();
    void organValueOf();
    void setOrganValueOfWritesFirstMatch();
    void setOrganValueOfMissingNumberChangesNothing();
    void malformedRowIsSkippedNotTakenForZero();
    void malformedRowReportedByModel();
    void malformedRowBelowMatchNotReported();
    void foreignNumberNamesNoParameter();
    void pageRangeStaysWithThePage();
};

void TstPagesTable::decimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "477" << true << 477;
    QTest::newRow("negative") << "-999" << true << -999;
    QTest::newRow("plus") << "+12" << true << 12;
    QTest::newRow("surrounding spaces") << " 12 " << true << 12;
    QTest::newRow("leading zeros") << "007" << true << 7;
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit in an int
    // before it is negated.
    QTest::newRow("lowest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("highest") << "2147483647" << true << 2147483647;
    // Values past the qint32 range are refused instead of wrapped.
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("underflow") << "-2147483649" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("single space") << " " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("word") << "TrackBar" << false << 0;
    QTest::newRow("trailing text") << "12a" << false << 0;
    QTest::newRow("inner space") << "1 2" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    // Only ASCII digits count, so a digit from another script is not a number.
    QTest::newRow("arabic-indic digit") << "\u0661" << false << 0;
}

void TstPagesTable::decimal()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(int, value);
    const std::optional<qint32> parsed = TDecimal::parse(text);
    QCOMPARE(parsed.has_value(), isNumber);
    QCOMPARE(TDecimal::orZero(text), value);

    TPageTable table(2, 3);
    table.setCell(2, 1, text);
    // CellInt applies the same rule as orZero, so a cell holding no number reads as 0.
    QCOMPARE(table.CellInt(2, 1), value);
}

void TstPagesTable::initialSizes()
{
    const TPageModel model;
    // 129 rows are the header plus 128 data rows, as dataRowCount shows.
    QCOMPARE(model.organ().rowCount(), 129);
    QCOMPARE(model.organ().columnCount(), 6);
    QCOMPARE(model.rotary().rowCount(), 129);
    QCOMPARE(model.rotary().columnCount(), 3);
    QCOMPARE(model.midiCC().rowCount(), 129);
    QCOMPARE(model.midiCC().columnCount(), 4);
    QCOMPARE(model.organ().dataRowCount(), 128);
}

void TstPagesTable::resizeKeepsCells()
{
    TPageTable table(2, 2);
    table.setCell(1, 1, "x");
    table.setRowCount(5);
    table.setColumnCount(4);
    QCOMPARE(table.cell(1, 1), QStringLiteral("x"));
    // A grown table fills the new cells with empty text.
    QCOMPARE(table.rowCells(4), (QStringList{"", "", "", ""}));
    table.setColumnCount(1);
    table.setColumnCount(2);
    // Shrinking drops the cells of a column, and growing again brings it back empty, not with its
    // old text.
    QCOMPARE(table.cell(1, 1), QString());
}

void TstPagesTable::outsideCellsAreSafe()
{
    TPageTable table(2, 2);
    QCOMPARE(table.cell(2, 0), QString());
    QCOMPARE(table.cell(0, -1), QString());
    // setCell returns false outside the grid and leaves its size unchanged.
    QVERIFY(!table.setCell(0, 2, "x"));
    QVERIFY(!table.setCell(-1, 0, "x"));
    QCOMPARE(table.CellInt(5, 5), 0);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.columnCount(), 2);
}

void TstPagesTable::organValueOf_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("value");
    const QStringList plain{kHeader, "430,A,5", "477,Core,3", "481,B,200"};
    QTest::newRow("found") << plain << 477 << 3;
    QTest::newRow("last row") << plain << 481 << 200;
    QTest::newRow("missing number") << plain << 999 << 0;
    // The first line is always the header, even when it looks like data, so 477 is not found.
    QTest::newRow("header not a row") << QStringList{"477,h,9", "1,A,5"} << 477 << 0;
    QTest::newRow("duplicate takes first")
        << QStringList{kHeader, "477,first,1", "477,second,2"} << 477 << 1;
    QTest::newRow("value not a number") << QStringList{kHeader, "477,Core,abc"} << 477 << 0;
    // An empty value field reads as 0, like a missing number.
    QTest::newRow("value empty field") << QStringList{kHeader, "477,Core,,"} << 477 << 0;
    // 0 is a real parameter number when column 0 holds it as text.
    QTest::newRow("real parameter 0") << QStringList{kHeader, "0,Zero,4"} << 0 << 4;
    QTest::newRow("only header") << QStringList{kHeader} << 477 << 0;
}

void TstPagesTable::organValueOf()
{
    QFETCH(QStringList, lines);
    QFETCH(int, number);
    QFETCH(int, value);
    QCOMPARE(organFrom(lines).OrganValueOf(number), value);
}

void TstPagesTable::setOrganValueOfWritesFirstMatch()
{
    TPageTable organ = organFrom({kHeader, "430,A,5", "477,first,1", "477,second,2"});
    // SetOrganValueOf returns the row it wrote, here 2, the first of the two rows with 477, and
    // not the old value.
    QCOMPARE(organ.SetOrganValueOf(477, -7), 2);
    QCOMPARE(organ.cell(2, 2), QStringLiteral("-7"));
    // The second 477 row stays unchanged; cell takes the column first and the row second.
    QCOMPARE(organ.cell(2, 3), QStringLiteral("2"));
    QCOMPARE(organ.OrganValueOf(477), -7);
}

void TstPagesTable::setOrganValueOfMissingNumberChangesNothing()
{
    const QStringList lines{kHeader, "430,A,5", "477,Core,1"};
    TPageTable organ = organFrom(lines);
    QCOMPARE(organ.SetOrganValueOf(999, 3), -1);
    for (int row = 0; row < organ.rowCount(); ++row)
        QCOMPARE(organ.rowCells(row), organFrom(lines).rowCells(row));
}

void TstPagesTable::malformedRowIsSkippedNotTakenForZero()
{
    // An empty field and a word in column 0: neither may stand for parameter 0.
    TPageTable organ = organFrom({kHeader, ",Blank,8", "abc,Word,9", "477,Core,3", "0,Zero,4"});
    QList<int> skipped;
    // The out-list collects the rows that were skipped before the match, here 1 and 2, whose
    // column 0 is empty or a word.
    QCOMPARE(organ.OrganValueOf(477, &skipped), 3);
    QCOMPARE(skipped, (QList<int>{1, 2}));
    QCOMPARE(organ.OrganValueOf(0), 4);
    QCOMPARE(organ.SetOrganValueOf(0, 11), 4);
    // Neither skipped row was written, so a bad column 0 is never read as parameter 0.
    QCOMPARE(organ.cell(2, 1), QStringLiteral("8"));
    QCOMPARE(organ.cell(2, 2), QStringLiteral("9"));
    // ParameterNumberOf returns no value for a row without a valid number.
    QVERIFY(!organ.ParameterNumberOf(1).has_value());
    QCOMPARE(organ.ParameterNumberOf(3), std::optional<int>(477));
}

void TstPagesTable::malformedRowReportedByModel()
{
    TPageModel model;
    TPageTableFile::fillFromLines({kHeader, "430,A,5", "x12,Bad,9", "477,Core,3"}, model.organ(),
                                  "fixture");
    RecordingHost host;
    QCOMPARE(model.OrganValueOf(477, &host), 3);
    // The model reports a skipped row to the host as an error line that names the row and the text
    // in column 0.
    QCOMPARE(host.lines,
             QStringList{"##### Error: Organ table row 2 has no parameter number (\"x12\")"});
    host.lines.clear();
    QCOMPARE(model.SetOrganValueOf(481, 1, &host), -1);
    // A number that is not found returns -1, and the bad row met on the way is still reported.
    QCOMPARE(host.lines.size(), 1);
    // With a null host the lookup still works and reports nothing.
    QCOMPARE(model.SetOrganValueOf(477, 5, nullptr), 3);
    QCOMPARE(model.OrganValueOf(477), 5);
}

void TstPagesTable::malformedRowBelowMatchNotReported()
{
    TPageModel model;
    TPageTableFile::fillFromLines({kHeader, "477,Core,3", "bad,Bad,9"}, model.organ(), "fixture");
    RecordingHost host;
    QCOMPARE(model.OrganValueOf(477, &host), 3);
    // The scan stops at the first match, so bad rows below it are never examined or reported.
    QVERIFY(host.lines.isEmpty());
}

// 9999 is a board command and 600 the rotary page's: a hand-edited organ
// table holding them must neither look them up nor write them.
void TstPagesTable::foreignNumberNamesNoParameter()
{
    TPageModel model;
    TPageTableFile::fillFromLines({kHeader, "9999,Reset,0", "600,Horn,5", "477,Core,3"},
                                  model.organ(), "fixture");
    QVERIFY(!model.organ().ParameterNumberOf(1));
    QVERIFY(!model.organ().ParameterNumberOf(2));
    QCOMPARE(model.organ().ParameterNumberOf(3), std::optional<int>(477));
    RecordingHost host;
    // 600 is outside the page's range and cannot be written, so the call returns -1.
    QCOMPARE(model.SetOrganValueOf(600, 1, &host), -1);
    QCOMPARE(model.OrganValueOf(9999), 0);
    QCOMPARE(model.organ().cell(0, 1), QStringLiteral("9999"));
    // Both refused rows keep their cells.
    QCOMPARE(model.organ().cell(2, 2), QStringLiteral("5"));
    // Each row holding an out-of-range number is reported once, as a row that names no parameter
    // of this page.
    QCOMPARE(host.lines, (QStringList{"##### Error: Organ table row 1 holds parameter 9999, "
                                      "which is not one of this page",
                                      "##### Error: Organ table row 2 holds parameter 600, "
                                      "which is not one of this page"}));
    model.RebuildMidiTargetList();
    // The MIDI target list has an entry for no assignment and lists only rows with a valid number,
    // so 9999 and 600 do not appear.
    QCOMPARE(model.midiTargets().lines(), (QStringList{"0=(not assigned)", "477=Core"}));
}

// Restoring the page from a copy made elsewhere, or copying it out, must not
// lose the range.
void TstPagesTable::pageRangeStaysWithThePage()
{
    const QStringList lines{kHeader, "9999,Reset,0", "477,Core,3"};
    TPageModel model;
    // Assigning into the model's table keeps the model's range, so 9999 is still refused.
    model.organ() = organFrom(lines);
    QVERIFY(!model.organ().ParameterNumberOf(1));

    TPageTable copied(1, 1);
    // Both assignment and the copy constructor carry the range with the table.
    copied = model.organ();
    QVERIFY(!copied.ParameterNumberOf(1));
    QVERIFY(!TPageTable(model.organ()).ParameterNumberOf(1));
    // A table built on its own has no page range and accepts 9999, which shows the refusals above
    // come from the range.
    QCOMPARE(organFrom(lines).ParameterNumberOf(1), std::optional<int>(9999));
}

QTEST_GUILESS_MAIN(TstPagesTable)
#include "tst_pages_table.moc"

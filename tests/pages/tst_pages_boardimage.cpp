#include "TBoardImage.h"
#include "TPageTable.h"
#include "TPresetTable.h"

#include <QTest>

using Values = QMap<int, int>; // parameter -> value

// Which rows of a page differ from what the board confirmed.
class TstPagesBoardImage : public QObject
{
    Q_OBJECT

private slots:
    void changedRows_data();
    void changedRows();
    void changedPresetEntries();
    void differsInTheMaskedBits_data();
    void differsInTheMaskedBits();
};

void TstPagesBoardImage::changedRows_data()
{
    QTest::addColumn<Values>("board");
    QTest::addColumn<QList<int>>("changed");

    // The page: 430=0, 431=20, a blank row, "x" where a number belongs, 432=-5.
    QTest::newRow("nothing known: every numbered row") << Values{} << QList<int>{1, 2, 5};
    QTest::newRow("all equal") << Values{{430, 0}, {431, 20}, {432, -5}} << QList<int>{};
    QTest::newRow("one differs, one unknown") << Values{{430, 0}, {431, 21}} << QList<int>{2, 5};
    // Parameter 0 is what a row without a number would be mistaken for.
    QTest::newRow("parameter 0 known changes nothing")
        << Values{{0, 7}, {430, 0}, {431, 20}, {432, -5}} << QList<int>{};
}

void TstPagesBoardImage::changedRows()
{
    QFETCH(Values, board);
    QFETCH(QList<int>, changed);
    TPageTable table(6, 3);
    table.setRowCells(1, {"430", "Organ Model", "0"});
    table.setRowCells(2, {"431", "Leakage", "20"});
    table.setRowCells(4, {"x", "Broken", "3"});
    table.setRowCells(5, {"432", "Crosstalk", "-5"});
    TBoardImage image;
    for (auto it = board.begin(); it != board.end(); ++it)
        image.Confirm(it.key(), it.value());

    QCOMPARE(image.ChangedRows(table), changed);
    for (int row = 0; row <= table.rowCount(); ++row)
        QCOMPARE(image.RowDiffers(table, row), changed.contains(row));

    // A clear makes every numbered row unknown again.
    image.Clear();
    QCOMPARE(image.ChangedRows(table), (QList<int>{1, 2, 5}));
}

void TstPagesBoardImage::changedPresetEntries()
{
    TPresetTable lower(TPresetTable::Side::Lower);
    TBoardImage image;
    for (int i = 0; i < TPresetTable::entryCount; ++i)
        image.Confirm(lower.parameterOf(i), lower.at(i));
    QCOMPARE(image.ChangedEntries(lower), QList<int>{});

    lower.setAt(17, 99);
    image.Forget(lower.parameterOf(255));
    // The upper side's parameters are other ones: all unknown there.
    image.Confirm(1000, 0);
    QCOMPARE(image.ChangedEntries(lower), (QList<int>{17, 255}));
}

void TstPagesBoardImage::differsInTheMaskedBits_data()
{
    QTest::addColumn<std::optional<int>>("board");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("differs");
    QTest::addColumn<QString>("text");

    const std::optional<int> none;
    QTest::newRow("unknown") << none << 5 << ~0 << true << "board: unknown";
    QTest::newRow("unknown, one bit") << none << 5 << 0x20 << true << "board: unknown";
    QTest::newRow("equal") << std::optional<int>(5) << 5 << ~0 << false << "board: 5";
    QTest::newRow("other value") << std::optional<int>(4) << 5 << ~0 << true << "board: 4";
    // A switch is one bit of its entry: the other bits are no business of it.
    QTest::newRow("other bits only")
        << std::optional<int>(0x21) << 0x25 << 0x20 << false << "board: 33";
    QTest::newRow("its bit") << std::optional<int>(0x01) << 0x21 << 0x20 << true << "board: 1";
    QTest::newRow("negative") << std::optional<int>(-3) << -3 << ~0 << false << "board: -3";
}

void TstPagesBoardImage::differsInTheMaskedBits()
{
    QFETCH(std::optional<int>, board);
    QFETCH(int, value);
    QFETCH(int, mask);
    QFETCH(bool, differs);
    QFETCH(QString, text);
    TBoardImage image;
    if (board)
        image.Confirm(1010, *board);
    QCOMPARE(image.Differs(1010, value, mask), differs);
    QCOMPARE(image.BoardText(1010), text);
}

QTEST_APPLESS_MAIN(TstPagesBoardImage)
#include "tst_pages_boardimage.moc"

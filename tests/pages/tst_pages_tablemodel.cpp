#include "TPageTable.h"
#include "TPageTableModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Title row and two parameter rows; columns 0 and 1 are fixed.
TPageTable smallTable()
{
    TPageTable table(3, 3);
    table.setRowCells(0, {"Number", "Name", "Value"});
    table.setRowCells(1, {"400", "Volume", "100"});
    table.setRowCells(2, {"401", "Drive", "7"});
    return table;
}

constexpr int kFixed = 2;

} // namespace

// A page table seen through the grid's model: the title row as the header,
// the data rows below, every read and write going to the table itself.
class TstPagesTableModel : public QObject
{
    Q_OBJECT

private slots:
    void showsTheTable_data();
    void showsTheTable();
    void flagsKeepFixedColumnsOut_data();
    void flagsKeepFixedColumnsOut();
    void setDataWritesTheTable_data();
    void setDataWritesTheTable();
    void changesInTheTableAreSeenAtOnce();
    void tableChangedTakesNewShapeWithoutReset_data();
    void tableChangedTakesNewShapeWithoutReset();
    void anotherTableIsShownInPlace();
};

void TstPagesTableModel::showsTheTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("first data row") << 0 << 1 << int(Qt::DisplayRole) << QVariant("Volume");
    QTest::newRow("last data row") << 1 << 2 << int(Qt::DisplayRole) << QVariant("7");
    QTest::newRow("edit role") << 1 << 2 << int(Qt::EditRole) << QVariant("7");
    QTest::newRow("fixed column") << 1 << 0 << int(Qt::DisplayRole) << QVariant("401");
    QTest::newRow("other role") << 0 << 2 << int(Qt::ToolTipRole) << QVariant();
}

void TstPagesTableModel::showsTheTable()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    TPageTable table = smallTable();
    TPageTableModel model(&table, kFixed);

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.data(model.index(row, col), role), expected);
    QCOMPARE(model.headerData(2, Qt::Horizontal), QVariant("Value"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole), QVariant());
}

void TstPagesTableModel::flagsKeepFixedColumnsOut_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("editable");

    QTest::newRow("number") << 0 << false;
    QTest::newRow("name") << 1 << false;
    QTest::newRow("value") << 2 << true;
}

void TstPagesTableModel::flagsKeepFixedColumnsOut()
{
    QFETCH(int, col);
    QFETCH(bool, editable);
    TPageTable table = smallTable();
    TPageTableModel model(&table, kFixed);

    const Qt::ItemFlags flags = model.flags(model.index(1, col));
    QVERIFY(flags.testFlag(Qt::ItemIsEnabled));
    QCOMPARE(flags.testFlag(Qt::ItemIsSelectable), editable);
    QCOMPARE(flags.testFlag(Qt::ItemIsEditable), editable);
}

void TstPagesTableModel::setDataWritesTheTable_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("value column") << 2 << int(Qt::EditRole) << true;
    QTest::newRow("fixed column") << 1 << int(Qt::EditRole) << false;
    QTest::newRow("not the edit role") << 2 << int(Qt::ToolTipRole) << false;
}

void TstPagesTableModel::setDataWritesTheTable()
{
    QFETCH(int, col);
    QFETCH(int, role);
    QFETCH(bool, accepted);
    TPageTable table = smallTable();
    const QString before = table.cell(col, 2);
    TPageTableModel model(&table, kFixed);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.setData(model.index(1, col), "55", role), accepted);

    QCOMPARE(table.cell(col, 2), accepted ? QStringLiteral("55") : before);
    QCOMPARE(changed.size(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, col));
}

void TstPagesTableModel::changesInTheTableAreSeenAtOnce()
{
    TPageTable table = smallTable();
    TPageTableModel model(&table, kFixed);
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);

    // Read through, not from a copy: no notice is needed to see new text.
    table.setCell(2, 1, "99");
    table.setCell(1, 0, "Title");
    QCOMPARE(model.data(model.index(0, 2)), QVariant("99"));
    QCOMPARE(model.headerData(1, Qt::Horizontal), QVariant("Title"));

    // The notices views repaint on.
    model.CellChanged(2, 1);
    model.CellChanged(1, 0);
    model.CellChanged(2, 3); // past the last row: nothing to tell
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.at(0).at(0).toModelIndex(), model.index(0, 2));
    QCOMPARE(cells.at(0).at(1).toModelIndex(), model.index(0, 2));
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.at(0).at(1).toInt(), 1);
    QCOMPARE(headers.at(0).at(2).toInt(), 1);
}

void TstPagesTableModel::tableChangedTakesNewShapeWithoutReset_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("signal");

    QTest::newRow("more rows") << 5 << 3 << "rowsInserted";
    QTest::newRow("fewer rows") << 2 << 3 << "rowsRemoved";
    QTest::newRow("more columns") << 3 << 6 << "columnsInserted";
    QTest::newRow("fewer columns") << 3 << 1 << "columnsRemoved";
    QTest::newRow("same shape") << 3 << 3 << "";
}

void TstPagesTableModel::tableChangedTakesNewShapeWithoutReset()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, signal);
    TPageTable table = smallTable();
    TPageTableModel model(&table, kFixed);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy rowsIn(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy rowsOut(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy colsIn(&model, &QAbstractItemModel::columnsInserted);
    QSignalSpy colsOut(&model, &QAbstractItemModel::columnsRemoved);
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    // Where a view keeps its selection.
    const QPersistentModelIndex kept = model.index(0, 0);

    table.setRowCount(rows);
    table.setColumnCount(cols);
    // Until told, views keep the shape they know.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    model.TableChanged();

    QCOMPARE(model.rowCount(), rows - 1);
    QCOMPARE(model.columnCount(), cols);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(rowsIn.size(), signal == "rowsInserted" ? 1 : 0);
    QCOMPARE(rowsOut.size(), signal == "rowsRemoved" ? 1 : 0);
    QCOMPARE(colsIn.size(), signal == "columnsInserted" ? 1 : 0);
    QCOMPARE(colsOut.size(), signal == "columnsRemoved" ? 1 : 0);
    QVERIFY(kept.isValid());
    // Every cell is shown again.
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.at(0).at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(cells.at(0).at(1).toModelIndex(), model.index(rows - 2, cols - 1));
}

void TstPagesTableModel::anotherTableIsShownInPlace()
{
    TPageTable first = smallTable();
    TPageTable second(4, 3);
    second.setRowCells(3, {"402", "Reverb", "12"});
    TPageTableModel model(&first, kFixed);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.SetTable(&second);

    QCOMPARE(model.Table(), &second);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(2, 1)), QVariant("Reverb"));
    QVERIFY(model.setData(model.index(2, 2), "13"));
    QCOMPARE(second.cell(2, 3), QStringLiteral("13"));
    QCOMPARE(first.cell(2, 2), QStringLiteral("7"));
    QCOMPARE(resets.size(), 0);
}

QTEST_MAIN(TstPagesTableModel)
#include "tst_pages_tablemodel.moc"

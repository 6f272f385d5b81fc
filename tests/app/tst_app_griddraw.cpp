#include "TBoardMark.h"
#include "TColumnFit.h"
#include "TPageTable.h"
#include "TPageTableModel.h"
#include "TStringGrid.h"
#include "TStringGridDelegate.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

const QColor kBase(255, 255, 255);
const QColor kText(150, 0, 0);
const QColor kHighlight(0, 0, 190);
const QColor kHighlightedText(255, 255, 0);
const QColor kButton(200, 200, 200);
const QColor kDisabledText(0, 140, 0);
const QColor kInactiveHighlight(120, 120, 120);
const QColor kInactiveHighlightedText(0, 0, 0);

int Distance(QColor a, QColor b)
{
    return qMax(qAbs(a.red() - b.red()),
                qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

// Where a cell's text left its ink: columns that differ from the cell's
// background, and the pixel that differs most.
struct Ink
{
    int left = -1;
    int right = -1;
    QColor strongest;
};

Ink InkIn(const QImage& image, const QRect& cell, QColor background)
{
    Ink ink;
    int strongest = 0;
    for (int x = cell.left(); x <= cell.right(); ++x) {
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = Distance(pixel, background);
            if (distance < 60)
                continue;
            if (ink.left < 0)
                ink.left = x;
            ink.right = x;
            if (distance > strongest) {
                strongest = distance;
                ink.strongest = pixel;
            }
        }
    }
    return ink;
}

QPalette TestPalette()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::Highlight, kHighlight);
    palette.setColor(QPalette::HighlightedText, kHighlightedText);
    palette.setColor(QPalette::Button, kButton);
    palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    return palette;
}

// Set up as the grid sets up its own.
void ShapeLikeTheGrid(QTableView& view, QAbstractItemModel& model, const QPalette& palette)
{
    view.setPalette(palette);
    view.verticalHeader()->hide();
    view.horizontalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(TStringGrid::kRowHeight);
    view.horizontalHeader()->setDefaultSectionSize(90);
    view.setWordWrap(false);
    view.setItemDelegate(new TStringGridDelegate(&view));
    view.setModel(&model);
    view.resize(400, 100);
}

void Activate(QTableView& view)
{
    view.show();
    QApplication::setActiveWindow(&view);
    view.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&view));
}

// The cell's fill inside it, clear of the text and of a focus frame at its
// edge, and the colour of its text, whose ink is kept in ink.
void CheckCell(const QImage& image, const QRect& cell, QColor background, QColor textColour,
               Ink& ink)
{
    for (const QPoint corner : {cell.topLeft() + QPoint(2, 2), cell.bottomRight() - QPoint(2, 2)}) {
        const QColor fill = image.pixelColor(corner);
        QVERIFY2(Distance(fill, background) <= 24, qPrintable(fill.name()));
    }
    ink = InkIn(image, cell, background);
    QVERIFY(ink.left >= 0);
    QVERIFY2(Distance(ink.strongest, textColour) <= 60, qPrintable(ink.strongest.name()));
}

} // namespace

// How grid cells look: the cell's state in its background and text colour,
// its alignment, and text that does not fit.
class TstAppGridDraw : public QObject
{
    Q_OBJECT

private slots:
    void cellsShowStateAndText_data();
    void cellsShowStateAndText();
    void selectionShowsWhetherTheWindowIsActive_data();
    void selectionShowsWhetherTheWindowIsActive();
    void cellsLookAsTheStyleDrawsThem_data();
    void cellsLookAsTheStyleDrawsThem();
    void fittedColumnShowsEveryTextWhole_data();
    void fittedColumnShowsEveryTextWhole();
};

enum class Place
{
    Left,
    Right,
    Centre,
    Elided
};

void TstAppGridDraw::cellsShowStateAndText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectable");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("textColour");
    QTest::addColumn<int>("place");

    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const QString tall = QStringLiteral("HIH");
    const QString longer = QStringLiteral("HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH");
    const QColor mark = TBoardMark::Colour();
    // text, selectable, marked, alignment, selected, focused, enabled;
    // background, text colour, where the text stands
    QTest::newRow("plain") << tall << true << false << left << false << false << true << kBase
                           << kText << int(Place::Left);
    QTest::newRow("marked") << tall << true << true << left << false << false << true << mark
                            << kText << int(Place::Left);
    QTest::newRow("fixed") << tall << false << false << left << false << false << true << kButton
                           << kText << int(Place::Left);
    QTest::newRow("selected") << tall << true << false << left << true << false << true
                              << kHighlight << kHighlightedText << int(Place::Left);
    // The selection shows over the mark, as it does over any background.
    QTest::newRow("selected and marked") << tall << true << true << left << true << false << true
                                         << kHighlight << kHighlightedText << int(Place::Left);
    QTest::newRow("current with focus") << tall << true << false << left << true << true << true
                                        << kHighlight << kHighlightedText << int(Place::Left);
    QTest::newRow("disabled grid") << tall << true << true << left << false << false << false
                                   << mark << kDisabledText << int(Place::Left);
    QTest::newRow("longer than the cell") << longer << true << false << left << false << false
                                          << true << kBase << kText << int(Place::Elided);
    QTest::newRow("longer than the cell, marked")
        << longer << true << true << left << false << false << true << mark << kText
        << int(Place::Elided);
    QTest::newRow("right aligned")
        << tall << true << false << int(Qt::AlignRight | Qt::AlignVCenter) << false << false << true
        << kBase << kText << int(Place::Right);
    QTest::newRow("centred") << tall << true << false << int(Qt::AlignCenter) << false << false
                             << true << kBase << kText << int(Place::Centre);
}

void TstAppGridDraw::cellsShowStateAndText()
{
    QFETCH(QString, text);
    QFETCH(bool, selectable);
    QFETCH(bool, marked);
    QFETCH(int, alignment);
    QFETCH(bool, selected);
    QFETCH(bool, focused);
    QFETCH(bool, enabled);
    QFETCH(QColor, background);
    QFETCH(QColor, textColour);
    QFETCH(int, place);

    // One row of three cells, the middle one under test, in a view set up
    // as the grid sets up its own.
    QStandardItemModel model(1, 3);
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::Alignment(alignment));
    item->setFlags(selectable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
    item->setData(marked, TPageTableModel::BoardDiffersRole);
    model.setItem(0, 1, item);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("0")));
    model.setItem(0, 2, new QStandardItem(QStringLiteral("1")));
    QTableView view;
    ShapeLikeTheGrid(view, model, TestPalette());
    view.setEnabled(enabled);
    if (selected)
        view.setCurrentIndex(model.index(0, 1));
    else
        view.setCurrentIndex(model.index(0, 2));
    if (focused) {
        Activate(view);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(view.hasFocus());
    }

    const QImage image = view.viewport()->grab().toImage();
    const QRect cell = view.visualRect(model.index(0, 1));
    Ink ink;
    CheckCell(image, cell, background, textColour, ink);
    if (QTest::currentTestFailed())
        return;
    // The style's margin between the cell's edges and its text.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    switch (Place(place)) {
    case Place::Left:
        QVERIFY(ink.left - cell.left() <= margin + 2);
        QVERIFY(ink.right < cell.center().x());
        break;
    case Place::Right:
        QVERIFY(cell.right() - ink.right <= margin + 2);
        QVERIFY(ink.left > cell.center().x());
        break;
    case Place::Centre:
        QVERIFY(qAbs((ink.left + ink.right) / 2 - cell.center().x()) <= 2);
        break;
    case Place::Elided:
        // Up to the margin and no further: the text ends in an ellipsis,
        // not cut off at the cell's edge.
        QVERIFY(ink.left - cell.left() <= margin + 2);
        QVERIFY2(cell.right() - ink.right >= margin, qPrintable(QString::number(ink.right)));
        QVERIFY(cell.right() - ink.right <= margin + 12);
        break;
    }
}

void TstAppGridDraw::selectionShowsWhetherTheWindowIsActive_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("textColour");

    QTest::newRow("active window") << true << kHighlight << kHighlightedText;
    QTest::newRow("inactive window") << false << kInactiveHighlight << kInactiveHighlightedText;
}

void TstAppGridDraw::selectionShowsWhetherTheWindowIsActive()
{
    QFETCH(bool, active);
    QFETCH(QColor, background);
    QFETCH(QColor, textColour);

    QStandardItemModel model(1, 3);
    for (int col = 0; col < 3; ++col)
        model.setItem(0, col, new QStandardItem(QStringLiteral("HIH")));
    QTableView view;
    QPalette palette = TestPalette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, kInactiveHighlight);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, kInactiveHighlightedText);
    ShapeLikeTheGrid(view, model, palette);
    // The focus stays on another cell: the selected one is the grid's own
    // drawing, not the style's focused cell.
    view.selectionModel()->setCurrentIndex(model.index(0, 2), QItemSelectionModel::NoUpdate);
    view.selectionModel()->select(model.index(0, 1), QItemSelectionModel::ClearAndSelect);
    if (active)
        Activate(view);

    Ink ink;
    CheckCell(view.viewport()->grab().toImage(), view.visualRect(model.index(0, 1)), background,
              textColour, ink);
}

void TstAppGridDraw::fittedColumnShowsEveryTextWhole_data()
{
    QTest::addColumn<QStringList>("comments");

    // The widest text is not always the one with the most characters, and
    // pairs such as "AV" and "Te" sit closer than their letters alone.
    QTest::newRow("wide letters") << QStringList{"iiiiiiiiiiiiiiiiiiiiiiii", "WMWMWMWM", "short"};
    QTest::newRow("close pairs") << QStringList{"AVAVAVAVAV To Ty Te", "Tapering Set TG1",
                                                "WAVE yoyo"};
    QTest::newRow("repeated and blank") << QStringList{"Reverb", "Reverb", "", "Reverb Mix Level"};
}

void TstAppGridDraw::fittedColumnShowsEveryTextWhole()
{
    QFETCH(QStringList, comments);

    const QStringList titles{"Number", "Name", "Value", "Editor", "Max", "Comment"};
    const int rows = int(comments.size()) + 1;
    TPageTable table(rows, int(titles.size()));
    for (int col = 0; col < titles.size(); ++col)
        table.setCell(col, 0, titles.at(col));
    for (int row = 1; row < rows; ++row) {
        table.setCell(0, row, QString::number(400 + row));
        table.setCell(5, row, comments.at(row - 1));
    }
    const int comment = 5;

    TStringGrid fitted(QStringLiteral("fitted"), rows, 6, 2, 32);
    TStringGrid wide(QStringLiteral("wide"), rows, 6, 2, 32);
    for (TStringGrid* grid : {&fitted, &wide}) {
        grid->BindTable(&table);
        grid->resize(1200, 40 + rows * TStringGrid::kRowHeight);
        grid->setCurrentIndex(QModelIndex());
    }
    TColumnFit::FitTitled(fitted, QStringLiteral("Comment"), 10);
    wide.SetColWidth(comment, 1000);
    QVERIFY(fitted.ColWidth(comment) < 360);

    const QImage shown = fitted.viewport()->grab().toImage();
    const QImage whole = wide.viewport()->grab().toImage();
    for (int row = 1; row < rows; ++row) {
        const QRect cell = fitted.CellRect(comment, row);
        const QRect reference = wide.CellRect(comment, row);
        QCOMPARE(reference.topLeft(), cell.topLeft());
        QCOMPARE(shown.copy(cell), whole.copy(cell));
    }
}

void TstAppGridDraw::cellsLookAsTheStyleDrawsThem_data()
{
    QTest::addColumn<QString>("text");

    const QString alef(1, QChar(0x05D0));
    QTest::newRow("plain") << QStringLiteral("Reverb Level");
    // Written from right to left: the grid's direction, not the first
    // letter's, orders the words and places the ellipsis.
    QTest::newRow("opens right to left") << alef.repeated(3) + QStringLiteral(" abc 123");
    QTest::newRow("right to left inside") << QStringLiteral("abc ") + alef.repeated(3) + " (1)";
    QTest::newRow("right to left, too long") << alef.repeated(60) + QStringLiteral("abc");
    QTest::newRow("accents as marks") << QStringLiteral("e\u0301a\u0308 \u00A0x");
}

void TstAppGridDraw::cellsLookAsTheStyleDrawsThem()
{
    QFETCH(QString, text);

    QStandardItemModel model(1, 3);
    for (int col = 0; col < 3; ++col)
        model.setItem(0, col, new QStandardItem(text));
    QTableView grid;
    ShapeLikeTheGrid(grid, model, TestPalette());
    QTableView styled;
    ShapeLikeTheGrid(styled, model, TestPalette());
    styled.setItemDelegate(new QStyledItemDelegate(&styled));
    for (QTableView* view : {&grid, &styled})
        view->setCurrentIndex(model.index(0, 2));

    const QRect cell = grid.visualRect(model.index(0, 1));
    QCOMPARE(styled.visualRect(model.index(0, 1)), cell);
    QCOMPARE(grid.viewport()->grab().toImage().copy(cell),
             styled.viewport()->grab().toImage().copy(cell));
}

QTEST_MAIN(TstAppGridDraw)
#include "tst_app_griddraw.moc"

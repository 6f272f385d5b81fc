#include "TColumnFit.h"

#include "TPageTable.h"
#include "TStringGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QList>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {
// Room for the cell's margins and the header's frame.
constexpr int kPadding = 12;

// How much wider than the sum of its letters a text may be laid out: the
// kerning of a few pairs, which in the fonts of Latin scripts mostly draws
// letters closer.
constexpr qreal kKerningAllowance = 1.1;
constexpr qreal kKerningSlack = 2;

// Text no wider than a bound taken from its letters alone. Measuring a text
// lays it out, which cost more at start-up than the rest of the page's text;
// with such a bound, only the few texts that may be the widest are laid out.
// Letters beyond Latin (scripts whose shaping changes widths more) and
// control characters such as tabs get no bound: their texts are measured.
class TLetterWidths
{
public:
    explicit TLetterWidths(const QFont& font) : m_metrics(font) { m_widths.fill(-1); }

    std::optional<qreal> Bound(const QString& text)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            if (code < 0x20 || code >= m_widths.size())
                return std::nullopt;
            qreal& width = m_widths[code];
            if (width < 0)
                width = m_metrics.horizontalAdvance(c);
            sum += width;
        }
        return sum * kKerningAllowance + kKerningSlack;
    }

private:
    QFontMetricsF m_metrics;
    // Up to the end of the Latin letters and their modifiers.
    std::array<qreal, 0x300> m_widths;
};
} // namespace

int TColumnFit::ContentWidth(const TStringGrid& grid, int col)
{
    int width = grid.horizontalHeader()->fontMetrics().horizontalAdvance(grid.Cell(col, 0));
    const QFontMetrics cells = grid.fontMetrics();
    TLetterWidths letters(grid.font());
    // A column such as the editors' repeats a few texts down a long table;
    // each is looked at once.
    QSet<QString> seen;
    QList<std::pair<qreal, QString>> bounded;
    for (int row = 1; row < grid.RowCount(); ++row) {
        QString text = grid.Cell(col, row);
        if (seen.contains(text))
            continue;
        seen.insert(text);
        if (const std::optional<qreal> bound = letters.Bound(text))
            bounded.append({*bound, std::move(text)});
        else
            width = qMax(width, cells.horizontalAdvance(text));
    }
    // Widest bound first: once a bound is no wider than the widest text
    // measured, no text left can be wider.
    std::sort(bounded.begin(), bounded.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [bound, text] : bounded) {
        if (bound <= width)
            break;
        width = qMax(width, cells.horizontalAdvance(text));
    }
    return width + kPadding;
}

int TColumnFit::ColumnTitled(const TPageTable& table, const QString& title)
{
    for (int col = 0; col < table.columnCount(); ++col)
        if (table.cell(col, 0).trimmed().compare(title, Qt::CaseInsensitive) == 0)
            return col;
    return -1;
}

void TColumnFit::FitTitled(TStringGrid& grid, const QString& title, int minimum)
{
    const int col = grid.Table() ? ColumnTitled(*grid.Table(), title) : -1;
    if (col < 0)
        return;
    grid.SetColWidth(col, qBound(minimum, ContentWidth(grid, col), qMax(minimum, kMaxWidth)));
}

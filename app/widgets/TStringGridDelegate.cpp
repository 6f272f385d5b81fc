#include "TStringGridDelegate.h"

#include "TBoardMark.h"
#include "TPageTableModel.h"

#include <QApplication>
#include <QColor>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QStyle>
#include <QTextOption>
#include <QWidget>

namespace {
// Texts kept laid out at most; a grid shows a few hundred distinct ones.
constexpr qsizetype kMaxTexts = 4096;
} // namespace

TStringGridDelegate::TStringGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* TStringGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // textEdited, not textChanged: filling the editor with the cell's text
    // when it opens is no change by the user.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const QPersistentModelIndex cell(index);
        connect(line, &QLineEdit::textEdited, this,
                [this, cell](const QString& text) { emit TextEdited(cell, text); });
    }
    return editor;
}

void TStringGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.flags().testFlag(Qt::ItemIsSelectable)) {
        option->backgroundBrush =
            option->widget ? option->widget->palette().button() : option->palette.button();
    }
    // A value the board does not hold, or may not: the page and the board
    // differ there until a send or a read.
    if (index.data(TPageTableModel::BoardDiffersRole).toBool())
        option->backgroundBrush = TBoardMark::Colour();
}

bool TStringGridDelegate::IsPlainText(const QStyleOptionViewItem& option)
{
    constexpr QStyleOptionViewItem::ViewItemFeatures kStyled =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::Alternate |
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    // The focus frame and an open editor's frame are the style's own.
    constexpr QStyle::State kStyledStates = QStyle::State_HasFocus | QStyle::State_Editing;
    if ((option.features & kStyled) || (option.state & kStyledStates))
        return false;
    if (option.direction != Qt::LeftToRight || option.textElideMode == Qt::ElideNone)
        return false;
    // Line breaks make more than one line and a tab jumps to a tab stop;
    // the style's text layout knows both.
    for (const QChar c : option.text) {
        if (c < u' ' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

const QStaticText& TStringGridDelegate::TextFor(const QStyleOptionViewItem& option, int width) const
{
    if (option.font != m_textFont || m_texts.size() >= kMaxTexts) {
        m_texts.clear();
        m_textFont = option.font;
    }
    // The cell's direction, as the style lays text out, not one guessed from
    // the first letter: a text that opens with a right-to-left word would
    // otherwise show its words in another order and lose its end, not its
    // start, to the ellipsis.
    QTextOption layout;
    layout.setTextDirection(option.direction);
    auto it = m_texts.find(option.text);
    if (it == m_texts.end()) {
        it = m_texts.insert(option.text, LaidOutText());
        it->whole.setTextFormat(Qt::PlainText);
        it->whole.setTextOption(layout);
        it->whole.setText(option.text);
        it->whole.prepare(QTransform(), option.font);
    }
    if (it->whole.size().width() <= width)
        return it->whole;
    if (it->elidedWidth != width) {
        it->elided.setTextFormat(Qt::PlainText);
        it->elided.setTextOption(layout);
        it->elided.setText(option.fontMetrics.elidedText(option.text, option.textElideMode, width));
        it->elided.prepare(QTransform(), option.font);
        it->elidedWidth = width;
    }
    return it->elided;
}

void TStringGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!IsPlainText(opt)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // As the style has it: the widget decides how the cell's panel looks,
    // the cell's own state how its text does.
    const auto groupOf = [&opt](bool enabled) {
        if (!enabled)
            return QPalette::Disabled;
        return opt.state.testFlag(QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
    };
    const QPalette::ColorGroup panelGroup =
        groupOf(widget ? widget->isEnabled() : opt.state.testFlag(QStyle::State_Enabled));
    const QPalette::ColorGroup textGroup = groupOf(opt.state.testFlag(QStyle::State_Enabled));
    const bool selected = opt.state.testFlag(QStyle::State_Selected);

    if (selected) {
        painter->fillRect(opt.rect, opt.palette.brush(panelGroup, QPalette::Highlight));
    } else if (opt.backgroundBrush.style() != Qt::NoBrush) {
        const QPointF origin = painter->brushOrigin();
        painter->setBrushOrigin(opt.rect.topLeft());
        painter->fillRect(opt.rect, opt.backgroundBrush);
        painter->setBrushOrigin(origin);
    }
    if (opt.text.isEmpty())
        return;

    // The margins the style keeps between a cell's edges and its text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText& text = TextFor(opt, textRect.width());
    const QSizeF size = text.size();
    const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    qreal x = textRect.left();
    if (align & Qt::AlignRight)
        x = textRect.left() + textRect.width() - size.width();
    else if (align & Qt::AlignHCenter)
        x = textRect.left() + (textRect.width() - size.width()) / 2;
    const int height = int(size.height());
    int y = textRect.top();
    if (align & Qt::AlignBottom)
        y = textRect.top() + textRect.height() - height;
    else if (align & Qt::AlignVCenter)
        y = textRect.top() + (textRect.height() - height) / 2;

    painter->save();
    // Text too tall for the row, or too narrow a column for even the
    // ellipsis, stays inside its cell.
    if (size.width() > textRect.width() || height > opt.rect.height())
        painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(textGroup, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(QPointF(x, y), text);
    painter->restore();
}

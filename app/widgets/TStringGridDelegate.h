#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// The cell editor of a TStringGrid: a plain line edit that reports every
// change the user makes to its text, not only the final one, because a typed
// value goes to the board while it is being typed. Cells no user can select
// (the fixed columns) are drawn on the button colour, a value the board does
// not hold on amber.
//
// A cell of plain text is drawn here rather than by the style: the style
// lays its text out anew on every paint, which made the first paint of a
// grid several times dearer than the rest of the window. Each text is laid
// out once and kept; the cell looks as the style draws it. Anything the
// style draws in more ways than that (icons, check boxes, wrapped text, the
// focused cell) is left to the style.
class TStringGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TStringGridDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

signals:
    // The user changed the text of the editor open over index.
    void TextEdited(const QModelIndex& index, const QString& text) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    struct LaidOutText
    {
        QStaticText whole;
        // The elided form for the width it was last elided to.
        QStaticText elided;
        int elidedWidth = -1;
    };

    static bool IsPlainText(const QStyleOptionViewItem& option);
    const QStaticText& TextFor(const QStyleOptionViewItem& option, int width) const;

    // Keyed by the text; laid out in m_textFont.
    mutable QHash<QString, LaidOutText> m_texts;
    mutable QFont m_textFont;
};

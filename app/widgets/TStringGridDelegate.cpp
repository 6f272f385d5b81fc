#include "TStringGridDelegate.h"

#include "TBoardMark.h"
#include "TPageTableModel.h"

#include <QColor>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QWidget>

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

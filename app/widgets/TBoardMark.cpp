#include "TBoardMark.h"

#include "THint.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kDiffers = "boardDiffers";
const char* const kPlainPalette = "boardPlainPalette";
const char* const kPlainAutoFill = "boardPlainAutoFill";
} // namespace

QColor TBoardMark::Colour()
{
    return QColor(255, 214, 153);
}

bool TBoardMark::Shown(const QWidget* widget)
{
    return widget->property(kDiffers).toBool();
}

void TBoardMark::Show(QWidget* widget, bool differs, const QString& boardText)
{
    const QString hint = THint::ShortPart(THint::Of(widget));
    const QString tip = boardText.isEmpty() ? hint
                        : hint.isEmpty()    ? boardText
                                            : hint + '\n' + boardText;
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);

    const bool marked = differs && !boardText.isEmpty();
    if (marked == Shown(widget))
        return;
    widget->setProperty(kDiffers, marked);
    if (!marked) {
        // Back to what the widget had before its first mark, inherited or own.
        const QVariant plain = widget->property(kPlainPalette);
        widget->setPalette(plain.isValid() ? plain.value<QPalette>() : QPalette());
        widget->setAutoFillBackground(widget->property(kPlainAutoFill).toBool());
        return;
    }
    widget->setProperty(kPlainPalette, widget->testAttribute(Qt::WA_SetPalette)
                                           ? QVariant(widget->palette())
                                           : QVariant());
    widget->setProperty(kPlainAutoFill, widget->autoFillBackground());
    // Sliders and boxes paint their ground, lists their button face, text
    // fields their base: the mark colours all three.
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        palette.setColor(role, Colour());
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

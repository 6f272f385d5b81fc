#pragma once

#include <QColor>
#include <QString>

class QWidget;

// How a value the board does not hold, or may not, looks: one colour for the
// grid cells and the preset controls, and a tooltip line that says what the
// board holds.
class TBoardMark
{
public:
    static QColor Colour();

    // boardText goes under the widget's hint in its tooltip; the widget takes
    // the mark's colour while differs. An empty boardText (no board to
    // compare with) takes both away.
    static void Show(QWidget* widget, bool differs, const QString& boardText);
    // Whether widget wears the colour now.
    static bool Shown(const QWidget* widget);
};

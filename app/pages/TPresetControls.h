#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QSlider;
class QWidget;

// What the two preset tabs share: drawbar names, preset names and the slider
// a drawbar is shown with.
class TPresetControls
{
public:
    // A drawbar's board values run from 0 to this.
    static constexpr int kDrawbarMax = 127;

    static QStringList DrawbarNames();
    // "Live 0", "Preset 1" ... "Preset 15".
    static QStringList PresetNames();
    static QSlider* Drawbar(QWidget* parent, const QString& name, const QString& hint);
    // A label that follows slider: the drawbar position 0 ... 8 beside the
    // board's value ("6 (95)"), or the board's value alone for a control that
    // is no drawbar (the pedal sustain).
    static QLabel* Position(QWidget* parent, const QString& name, QSlider* slider, bool drawbar);
    // The text such a label shows for value.
    static QString PositionText(int value, bool drawbar);
};

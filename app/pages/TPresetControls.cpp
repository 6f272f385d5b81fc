#include "TPresetControls.h"

#include "THint.h"
#include "TRegistration.h"

#include <QLabel>
#include <QSlider>

QStringList TPresetControls::DrawbarNames()
{
    return {"Drawbar 16'", "Drawbar 5 1/3'", "Drawbar 8'",     "Drawbar 4'", "Drawbar 2 2/3'",
            "Drawbar 2'",  "Drawbar 1 3/5'", "Drawbar 1 1/3'", "Drawbar 1'"};
}

QStringList TPresetControls::PresetNames()
{
    QStringList names{"Live 0"};
    for (int p = 1; p < 16; ++p)
        names << QStringLiteral("Preset %1").arg(p);
    return names;
}

QSlider* TPresetControls::Drawbar(QWidget* parent, const QString& name, const QString& hint)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(0, kDrawbarMax);
    slider->setSingleStep(1);
    slider->setPageStep(8);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(16);
    THint::Apply(slider, hint);
    return slider;
}

QString TPresetControls::PositionText(int value, bool drawbar)
{
    if (!drawbar)
        return QString::number(value);
    return QStringLiteral("%1 (%2)").arg(TRegistration::stepOf(value)).arg(value);
}

QLabel* TPresetControls::Position(QWidget* parent, const QString& name, QSlider* slider,
                                  bool drawbar)
{
    auto* label = new QLabel(PositionText(slider->value(), drawbar), parent);
    label->setObjectName(name);
    // Wide enough for "8 (127)" so that the sliders keep their length.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(PositionText(127, true)) + 4);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    THint::Apply(label, drawbar ? "Drawbar position 0 to 8 (board value 0 to 127)"
                                : "Board value 0 to 127");
    QObject::connect(slider, &QSlider::valueChanged, label,
                     [label, drawbar](int value) { label->setText(PositionText(value, drawbar)); });
    return label;
}

#pragma once

#include "TRegistration.h"

#include <QLineEdit>

#include <array>

class QSlider;

// The nine drawbars of a manual as the digits an organist writes
// ("888000000", "88 8000 000"). The field follows the sliders; a registration
// typed or pasted and confirmed (Enter, or leaving the field) sets the
// sliders whose drawbar position it changes, so each of them stores and sends
// exactly as if it had been moved by hand. Text that is no registration sets
// nothing: the field shows the sliders again and the status line says why.
class TRegistrationField : public QLineEdit
{
    Q_OBJECT

public:
    using Drawbars = std::array<QSlider*, TRegistration::kDrawbars>;

    TRegistrationField(QWidget* parent, const QString& name, const Drawbars& drawbars);

    // What the text confirmed by the user does; false when it was refused.
    bool Apply();

signals:
    // Around the drawbars a registration moves, when it moves any: what the
    // moves do together is one edit.
    void SettingDrawbars();
    void DrawbarsSet();

private:
    void ShowDrawbars();
    TRegistration::Steps Steps() const;

    Drawbars m_drawbars;
};

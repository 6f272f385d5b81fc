#include "TRegistrationField.h"

#include "THint.h"

#include <QMainWindow>
#include <QSlider>
#include <QStatusBar>

TRegistrationField::TRegistrationField(QWidget* parent, const QString& name,
                                       const Drawbars& drawbars)
    : QLineEdit(parent), m_drawbars(drawbars)
{
    setObjectName(name);
    THint::Apply(this, "Drawbar registration 16' to 1', positions 0 to 8|Drawbar registration "
                       "16' to 1', one digit 0 to 8 per drawbar (e.g. 88 8000 000); Enter sets "
                       "the drawbars");
    for (QSlider* slider : m_drawbars)
        connect(slider, &QSlider::valueChanged, this, &TRegistrationField::ShowDrawbars);
    connect(this, &QLineEdit::editingFinished, this, [this] { Apply(); });
    ShowDrawbars();
}

TRegistration::Steps TRegistrationField::Steps() const
{
    TRegistration::Steps steps{};
    for (size_t n = 0; n < m_drawbars.size(); ++n)
        steps[n] = TRegistration::stepOf(m_drawbars[n]->value());
    return steps;
}

void TRegistrationField::ShowDrawbars()
{
    setText(TRegistration::format(Steps()));
}

bool TRegistrationField::Apply()
{
    // Leaving the field untouched must not move a drawbar that sits between
    // two positions onto one of them.
    if (!isModified())
        return true;
    const TRegistration::Parsed parsed = TRegistration::parse(text());
    if (!parsed.steps) {
        ShowDrawbars();
        if (auto* mainWindow = qobject_cast<QMainWindow*>(window()))
            mainWindow->statusBar()->showMessage(parsed.error);
        return false;
    }
    // Only the drawbars whose position changes are set, so a bar the
    // registration leaves where it was keeps its finer value and the board
    // hears nothing about it.
    const TRegistration::Steps shown = Steps();
    if (*parsed.steps != shown) {
        emit SettingDrawbars();
        for (size_t n = 0; n < m_drawbars.size(); ++n) {
            const int step = (*parsed.steps)[n];
            if (step != shown[n])
                m_drawbars[n]->setValue(TRegistration::valueOf(step));
        }
        emit DrawbarsSet();
    }
    ShowDrawbars();
    return true;
}

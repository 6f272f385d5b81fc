#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class TRegistrationField;

// Tab "Upper": one upper preset at a time with its drawbars, vibrato knob
// and percussion/vibrato switches; each drawbar shows its position 0 ... 8,
// and the nine positions can be typed as one registration.
class TUpperPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDrawbars = 9;
    static constexpr int kSwitches = 5; // CheckBox0 ... CheckBox4

    explicit TUpperPage(QWidget* parent = nullptr);

    QSlider* TrackBarU(int n) const { return m_drawbars[static_cast<size_t>(n)]; }
    QCheckBox* CheckBox(int n) const { return m_switches[static_cast<size_t>(n)]; }
    QComboBox* ComboBoxUpperPreset() const { return m_preset; }
    QPushButton* BtnCopyPresetU() const { return m_copyPreset; }
    QPushButton* BtnPastePresetU() const { return m_pastePreset; }
    QComboBox* ComboBoxVibKnob() const { return m_vibKnob; }
    // The nine drawbars as digits 0 ... 8.
    TRegistrationField* EditRegistrationU() const { return m_registration; }

private:
    std::array<QSlider*, kDrawbars> m_drawbars{};
    std::array<QCheckBox*, kSwitches> m_switches{};
    QComboBox* m_preset = nullptr;
    QPushButton* m_copyPreset = nullptr;
    QPushButton* m_pastePreset = nullptr;
    QComboBox* m_vibKnob = nullptr;
    TRegistrationField* m_registration = nullptr;
};

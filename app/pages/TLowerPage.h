#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class TRegistrationField;

// Tab "Lower": one lower/pedal preset at a time with its drawbars, pedal
// drawbars and sustain, and the lower vibrato switch; each drawbar shows its
// position 0 ... 8, and the nine lower ones can be typed as one registration.
class TLowerPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDrawbars = 9;
    static constexpr int kPedals = 4;

    explicit TLowerPage(QWidget* parent = nullptr);

    QSlider* TrackBarL(int n) const { return m_drawbars[static_cast<size_t>(n)]; }
    QSlider* TrackBarB(int n) const { return m_pedals[static_cast<size_t>(n)]; }
    QCheckBox* CheckBox5() const { return m_vibLower; }
    QComboBox* ComboBoxLowerPreset() const { return m_preset; }
    QPushButton* BtnCopyPresetL() const { return m_copyPreset; }
    QPushButton* BtnPastePresetL() const { return m_pastePreset; }
    // The nine lower drawbars as digits 0 ... 8 (the pedal is not in it).
    TRegistrationField* EditRegistrationL() const { return m_registration; }

private:
    std::array<QSlider*, kDrawbars> m_drawbars{};
    std::array<QSlider*, kPedals> m_pedals{};
    QCheckBox* m_vibLower = nullptr;
    QComboBox* m_preset = nullptr;
    QPushButton* m_copyPreset = nullptr;
    QPushButton* m_pastePreset = nullptr;
    TRegistrationField* m_registration = nullptr;
};

#include "TLowerPage.h"

#include "TControls.h"
#include "THint.h"
#include "TPresetControls.h"
#include "TRegistrationField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

TLowerPage::TLowerPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("TabSheet5");
    THint::Apply(this, "Saved to lower preset");

    auto* layout = new QGridLayout(this);
    QFont titleFont = font();
    titleFont.setBold(true);
    QLabel* title = TControls::Label(this, "LabelLowerPreset", "Lower/Pedal Preset");
    title->setFont(titleFont);
    layout->addWidget(title, 0, 0);
    m_preset = TControls::List(this, "ComboBoxLowerPreset", TPresetControls::PresetNames(), 0,
                               "Select Preset to edit");
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(m_preset, 1);
    m_copyPreset = TControls::Button(this, "BtnCopyPresetL", "Copy Preset",
                                     "Copy this preset to the clipboard");
    m_pastePreset = TControls::Button(
        this, "BtnPastePresetL", "Paste Preset",
        "Paste a copied preset into this one|Paste a copied preset into this one and send it; "
        "from the other page only the nine drawbars are taken");
    presetRow->addWidget(m_copyPreset);
    presetRow->addWidget(m_pastePreset);
    layout->addLayout(presetRow, 0, 1, 1, 2);

    const int registrationRow = 1;
    int row = registrationRow + 1;
    const QStringList names = TPresetControls::DrawbarNames();
    for (int n = 0; n < kDrawbars; ++n, ++row) {
        layout->addWidget(TControls::Label(this, QStringLiteral("LabelL%1").arg(n), names[n]), row,
                          0);
        QSlider* bar = TPresetControls::Drawbar(this, QStringLiteral("TrackBarL%1").arg(n),
                                                "Edit parameter for Lower");
        m_drawbars[static_cast<size_t>(n)] = bar;
        layout->addWidget(bar, row, 1);
        layout->addWidget(
            TPresetControls::Position(this, QStringLiteral("LabelPositionL%1").arg(n), bar, true),
            row, 2);
    }
    layout->addWidget(TControls::Label(this, "LabelRegistrationL", "Registration"), registrationRow,
                      0);
    m_registration = new TRegistrationField(this, "EditRegistrationL", m_drawbars);
    layout->addWidget(m_registration, registrationRow, 1, 1, 2);
    static const char* const pedalNames[kPedals] = {"Pedal Drawbar 16'", "Pedal Drawbar 5 1/3'",
                                                    "Pedal Drawbar 8'", "Pedal Sustain"};
    for (int n = 0; n < kPedals; ++n, ++row) {
        layout->addWidget(TControls::Label(this, QStringLiteral("LabelB%1").arg(n), pedalNames[n]),
                          row, 0);
        QSlider* bar = TPresetControls::Drawbar(this, QStringLiteral("TrackBarB%1").arg(n),
                                                "Edit parameter for pedal");
        m_pedals[static_cast<size_t>(n)] = bar;
        layout->addWidget(bar, row, 1);
        // The sustain is no drawbar: it shows the board's value alone.
        layout->addWidget(TPresetControls::Position(this, QStringLiteral("LabelPositionB%1").arg(n),
                                                    bar, n < kPedals - 1),
                          row, 2);
    }

    m_vibLower = TControls::CheckBox(this, "CheckBox5", "Vib On Lower",
                                     "Vibrato Lower ON/OFF, saved to Lower preset");
    layout->addWidget(m_vibLower, row++, 0, 1, 3);
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(1, 1);
}

#include "TUpperPage.h"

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

TUpperPage::TUpperPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("TabSheet4");
    THint::Apply(this, "Saved to upper preset");

    auto* layout = new QGridLayout(this);
    QFont titleFont = font();
    titleFont.setBold(true);
    QLabel* title = TControls::Label(this, "LabelUpperPreset", "Upper Preset");
    title->setFont(titleFont);
    layout->addWidget(title, 0, 0);
    m_preset = TControls::List(this, "ComboBoxUpperPreset", TPresetControls::PresetNames(), 0,
                               "Select Preset to edit");
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(m_preset, 1);
    m_copyPreset = TControls::Button(this, "BtnCopyPresetU", "Copy Preset",
                                     "Copy this preset to the clipboard");
    m_pastePreset = TControls::Button(
        this, "BtnPastePresetU", "Paste Preset",
        "Paste a copied preset into this one|Paste a copied preset into this one and send it; "
        "from the other page only the nine drawbars are taken");
    presetRow->addWidget(m_copyPreset);
    presetRow->addWidget(m_pastePreset);
    layout->addLayout(presetRow, 0, 1, 1, 2);

    const QStringList names = TPresetControls::DrawbarNames();
    const int firstDrawbarRow = 2;
    for (int n = 0; n < kDrawbars; ++n) {
        const int row = firstDrawbarRow + n;
        layout->addWidget(TControls::Label(this, QStringLiteral("LabelU%1").arg(n), names[n]), row,
                          0);
        QSlider* bar =
            TPresetControls::Drawbar(this, QStringLiteral("TrackBarU%1").arg(n),
                                     n == 0 ? "Edit parameter for Upper" : "Edit parameter");
        m_drawbars[static_cast<size_t>(n)] = bar;
        layout->addWidget(bar, row, 1);
        layout->addWidget(
            TPresetControls::Position(this, QStringLiteral("LabelPositionU%1").arg(n), bar, true),
            row, 2);
    }
    layout->addWidget(TControls::Label(this, "LabelRegistrationU", "Registration"), 1, 0);
    m_registration = new TRegistrationField(this, "EditRegistrationU", m_drawbars);
    layout->addWidget(m_registration, 1, 1, 1, 2);

    static const char* const switchCaptions[kSwitches] = {"Perc On", "Perc Soft", "Perc Fast",
                                                          "Perc 3rd", "Vib On Upper"};
    auto* switches = new QGridLayout;
    for (int n = 0; n < kSwitches; ++n) {
        QCheckBox* box =
            TControls::CheckBox(this, QStringLiteral("CheckBox%1").arg(n), switchCaptions[n],
                                n < 4 ? "Percussion, saved to Upper preset"
                                      : "Vibrato Upper ON/OFF, saved to Upper preset");
        m_switches[static_cast<size_t>(n)] = box;
        switches->addWidget(box, n / 3, n % 3);
    }
    layout->addLayout(switches, firstDrawbarRow + kDrawbars, 0, 1, 3);

    layout->addWidget(TControls::Label(this, "LabelVibKnob", "Vibrato Knob"),
                      firstDrawbarRow + kDrawbars + 1, 0);
    m_vibKnob = TControls::List(this, "ComboBoxVibKnob", {"V1", "C1", "V2", "C2", "V3", "C3"}, 0,
                                "Vibrato knob position, saved to Upper Preset");
    layout->addWidget(m_vibKnob, firstDrawbarRow + kDrawbars + 1, 1, 1, 2);

    layout->addWidget(TControls::Label(this, "LabelPercNote1", "Perc and Vib setting valid if"),
                      firstDrawbarRow + kDrawbars + 2, 0, 1, 3);
    layout->addWidget(
        TControls::Label(this, "LabelPercNote2", "\"Save Tabs To Presets\" (Param 485) enabled"),
        firstDrawbarRow + kDrawbars + 3, 0, 1, 3);
    layout->setRowStretch(firstDrawbarRow + kDrawbars + 4, 1);
    layout->setColumnStretch(1, 1);
}

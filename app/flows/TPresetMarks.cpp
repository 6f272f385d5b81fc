/*
 * Marks the Upper and Lower tab controls against the board image, for the preset each tab has
 * chosen. Every drawbar slider, the vibrato knob list, each switch box and the registration field
 * gets two things from TBoardMark: whether the board differs from the table, and a tooltip naming
 * the board's value. PresetView binds one table and preset to the image and maps a preset entry to
 * the board parameter the image is looked up by. The free text functions turn a board value into
 * the words the control would show. Show marks only the tabs that have been attached, and it reads
 * the chosen preset from the combo boxes on every call.
 */
#include "TPresetMarks.h"

#include "TBoardImage.h"
#include "TBoardMark.h"
#include "TLowerPage.h"
#include "TPageModel.h"
#include "TPresetControls.h"
#include "TPresetPages.h"
#include "TRegistrationField.h"
#include "TUpperPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include <functional>
#include <optional>

namespace {

using Shown = std::function<QString(int)>;

// One preset of one table, compared with the image.
class PresetView
{
public:
    // An image with no board present counts as none, so every later Mark clears the mark and the
    // text.
    PresetView(const TBoardImage* image, const TPresetTable& table, int preset)
        : m_image(image && image->BoardPresent() ? image : nullptr), m_table(table),
          m_preset(preset)
    {
    }

    int Parameter(int entry) const
    {
        // Entries are numbered within one preset; flatIndex combines preset and entry into the
        // table's own index, whose parameter is what the image knows.
        return m_table.parameterOf(TPresetTable::flatIndex(m_preset, entry));
    }
    // Only the bits in mask are compared, so switches that share one buttons entry are each marked
    // by their own bit; ~0 compares the whole value.
    bool Differs(int entry, int mask = ~0) const
    {
        return m_image && m_image->Differs(Parameter(entry), m_table.entry(m_preset, entry), mask);
    }
    // Used only after Mark or MarkRegistration has checked m_image.
    std::optional<int> Board(int entry) const { return m_image->ValueOf(Parameter(entry)); }

    void Mark(QWidget* control, int entry, const Shown& shown, int mask = ~0) const
    {
        if (!m_image) {
            TBoardMark::Show(control, false, QString());
            return;
        }
        // An unknown board value becomes nullopt for BoardText instead of a formatted value.
        const std::optional<int> board = Board(entry);
        TBoardMark::Show(
            control, Differs(entry, mask),
            TBoardImage::BoardText(board ? std::optional<QString>(shown(*board)) : std::nullopt));
    }

    // The nine drawbars from entry 0 as one registration.
    void MarkRegistration(TRegistrationField* field) const
    {
        if (!m_image) {
            TBoardMark::Show(field, false, QString());
            return;
        }
        // The field differs when any drawbar does, but it shows board text only when all nine
        // board values are known; an unknown value is stepped from 0 just to fill the array and is
        // never shown.
        bool differs = false;
        bool known = true;
        TRegistration::Steps steps{};
        for (int n = 0; n < TRegistration::kDrawbars; ++n) {
            differs = differs || Differs(n);
            const std::optional<int> board = Board(n);
            known = known && board.has_value();
            steps[static_cast<size_t>(n)] = TRegistration::stepOf(board.value_or(0));
        }
        TBoardMark::Show(
            field, differs,
            TBoardImage::BoardText(known ? std::optional<QString>(TRegistration::format(steps))
                                         : std::nullopt));
    }

private:
    const TBoardImage* m_image;
    const TPresetTable& m_table;
    int m_preset;
};

QString DrawbarText(int value)
{
    return TPresetControls::PositionText(value, true);
}

QString ValueText(int value)
{
    return TPresetControls::PositionText(value, false);
}

// The text tests only this switch's bit, e.g. bit 4 against value 5 gives "on".
Shown SwitchText(int bit)
{
    return [bit](int value) {
        return (value & bit) != 0 ? QStringLiteral("on") : QStringLiteral("off");
    };
}

} // namespace

TPresetMarks::TPresetMarks(const TPageModel& pages) : m_pages(pages) {}

void TPresetMarks::Show(const TBoardImage* image) const
{
    if (m_upper) {
        const PresetView upper(image, m_pages.upperPresets(),
                               m_upper->ComboBoxUpperPreset()->currentIndex());
        for (int n = 0; n < TUpperPage::kDrawbars; ++n)
            upper.Mark(m_upper->TrackBarU(n), n, DrawbarText);
        upper.MarkRegistration(m_upper->EditRegistrationU());
        QComboBox* knob = m_upper->ComboBoxVibKnob();
        upper.Mark(knob, TPresetPages::kUpperVibKnobEntry, [knob](int value) {
            // A board value with no list item falls back to ValueText.
            return value >= 0 && value < knob->count() ? knob->itemText(value) : ValueText(value);
        });
        // Switch n is bit 1 << n of the shared buttons entry, and the mask keeps another switch's
        // difference from marking it.
        for (int n = 0; n < TUpperPage::kSwitches; ++n)
            upper.Mark(m_upper->CheckBox(n), TPresetPages::kUpperButtonsEntry, SwitchText(1 << n),
                       1 << n);
    }
    if (m_lower) {
        const PresetView lower(image, m_pages.lowerPresets(),
                               m_lower->ComboBoxLowerPreset()->currentIndex());
        for (int n = 0; n < TLowerPage::kDrawbars; ++n)
            lower.Mark(m_lower->TrackBarL(n), n, DrawbarText);
        lower.MarkRegistration(m_lower->EditRegistrationL());
        // The last pedal control is the sustain, no drawbar.
        for (int n = 0; n < TLowerPage::kPedals; ++n)
            lower.Mark(m_lower->TrackBarB(n), TPresetPages::kLowerPedalEntry + n,
                       n < TLowerPage::kPedals - 1 ? Shown(DrawbarText) : Shown(ValueText));
        // Only the lower vibrato bit of the lower buttons entry belongs to this box.
        lower.Mark(m_lower->CheckBox5(), TPresetPages::kLowerButtonsEntry,
                   SwitchText(TPresetPages::kVibLowerBit), TPresetPages::kVibLowerBit);
    }
}

#pragma once

#include "TBoardCommand.h"
#include "TFileResult.h"
#include "TGuard.h"
#include "TLowerPage.h"
#include "TPresetMarks.h"
#include "TPresetTable.h"
#include "TUpperPage.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class OperationHost;
class Prompter;
class QCheckBox;
class QSlider;
class QStatusBar;
class QUndoStack;
class TBoardImage;
class TBoardInfoBox;
class TConnectionView;
class TFileDialogs;
class TMainMenu;
class TPageModel;
class TRegistrationField;
class TTopStrip;
class TUpdateBox;
class TZr5Com;
struct TZR5Record;

// The Upper and Lower tabs and the six live switches at work: every edit
// writes the selected preset's entry (or, for a switch, the whole state) and,
// while a board is connected, sends its live parameter at once.
//
// Sliders and switch boxes react to every change of value, whether the user
// or code made it, so that showing a preset or clearing the switches reaches
// the board exactly like a user edit; a value set again unchanged runs
// nothing. The three drop-down lists react to the user's choice only: code
// that selects an item runs nothing.
//
// The two tabs are built only when first needed; until then the values their
// controls would hold are kept here and follow the same rules.
class TPresetPages : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSwitchCount = 12; // CheckBox0 ... CheckBox11

    // Live parameters of the controls.
    static constexpr int kUpperDrawbarParam =
        TBoardCommand::kUpperDrawbarFirst; // TrackBarU0 ... U8
    static constexpr int kVibKnobParam = TBoardCommand::kVibratoKnob;
    static constexpr int kUpperPresetParam = TBoardCommand::kUpperPresetSelect;
    static constexpr int kLowerPresetParam = TBoardCommand::kLowerPresetSelect;
    static constexpr int kLowerDrawbarParam =
        TBoardCommand::kLowerDrawbarFirst;                                // TrackBarL0 ... L8
    static constexpr int kPedalParam = TBoardCommand::kPedalDrawbarFirst; // TrackBarB0 ... B3
    // Sent as 0 after the switches are cleared.
    static constexpr int kClearParamA = TBoardCommand::kClearA;
    static constexpr int kClearParamB = TBoardCommand::kClearB;
    // CheckBox0 ... 7 send 900 ... 907, CheckBox8 ... 11 send 914 ... 917.
    static int SwitchParam(int n);

    // Entries of an upper and of a lower preset.
    static constexpr int kUpperVibKnobEntry = 9;
    static constexpr int kUpperButtonsEntry = 10;
    // TrackBarB0 ... B3: entries 9 ... 12, after the lower drawbars.
    static constexpr int kLowerPedalEntry = TLowerPage::kDrawbars;
    static constexpr int kLowerButtonsEntry = 13;
    static constexpr int kLowerJackSplitEntry = 14;
    static constexpr int kVibLowerBit = 0x20;
    static constexpr int kJackConfBit = 0x40;
    static constexpr int kSplitOnBit = 0x80;

    // The window's controls the pages show and read, besides the Upper and
    // Lower tabs, which are attached when they are built.
    struct Controls
    {
        // The remembered device and its port show there.
        TConnectionView& connection;
        // CheckBox10 and CheckBox11, jack and split.
        TTopStrip& strip;
        // The restore options of the controller update.
        TUpdateBox& update;
        TBoardInfoBox& info;
        TMainMenu& menu;
        // A clip that is no preset is reported there.
        QStatusBar& status;
    };

    TPresetPages(const Controls& controls, TZr5Com& com, TZR5Record& record, TPageModel& pages,
                 OperationHost& host, Prompter& prompter, TFileDialogs& dialogs, TNamedGuard guard,
                 QObject* parent);

    // The Upper or Lower tab, once built: it shows what the controls hold
    // until then and works through the operations below from then on.
    void AttachUpperPage(TUpperPage& page);
    void AttachLowerPage(TLowerPage& page);

    // CheckBox0 ... CheckBox11, wherever they sit; none for a box of a tab
    // not built yet.
    QCheckBox* CheckBox(int n) const;
    bool SwitchOn(int n) const;
    // The preset of side that the controls show and edit.
    int SelectedPreset(TPresetTable::Side side) const;

    // The controls' operations; n is the number in the control's name.
    void TrackBarUChange(int n);
    void TrackBarLChange(int n);
    void TrackBarBChange(int n);
    void ComboBoxVibKnobChange();
    void ComboBoxUpperPresetChange();
    void ComboBoxLowerPresetChange();
    void CheckBoxClick(int n);
    // The selected preset to the clipboard as preset-file lines, and such
    // lines into the selected preset: its controls then move and send as on
    // a preset choice, and the paste is one undo step. A clip of the other
    // side gives its nine drawbars only.
    void CopyPreset(TPresetTable::Side side);
    void PastePreset(TPresetTable::Side side);

    // Controls (and a few boxes of the window) into the selected preset rows
    // and the state record, and back; ClearSwitches unchecks all twelve boxes.
    void ControlsToState();
    void StateToControls();
    void ClearSwitches();

    TFileResult LoadUpperPresetFile(const QString& path);
    TFileResult LoadLowerPresetFile(const QString& path);

    void ImportUpperPresets1Click();
    void ImportLowerPresets1Click();
    // Each edit of a preset control and each preset import becomes a step
    // of stack; undoing it puts the preset tables back and sends the old
    // value live as the edit sent the new one.
    void SetUndoStack(QUndoStack* stack) { m_undo = stack; }
    // What the board confirmed: the controls are marked where the chosen
    // presets differ from it, after every edit, load and change of the image.
    void SetBoardImage(TBoardImage* image);
    // Marks the controls as the tables and the image now stand; also for a
    // page that has only just been built.
    void ShowBoardMarks();
    // Keeps values taken into a preset table from the board or a file as a
    // step, before being that table as it was: undo and redo move the
    // controls as an import's undo does.
    void RecordTaken(const TPresetTable& before, const QString& text);
    void ExportUpperPresets1Click();
    void ExportLowerPresets1Click();

signals:
    // The preset tables or the presets chosen may have changed: what counts
    // the differing entries counts again.
    void PresetsChanged();

private:
    using Side = TPresetTable::Side;

    TPresetTable& Table(Side side);
    // Stores the drawbar's position into entry of the selected row, then sends it.
    void DrawbarChange(Side side, int entry, int param);

    // The values of the Upper and Lower controls while their tab is not
    // built: set as a control would take them (clamped to its range, an
    // index it does not hold selecting nothing), and a change runs the
    // control's operation, as the control's own signal would.
    struct Held
    {
        std::array<int, TUpperPage::kDrawbars> upperDrawbars{};
        int vibKnob = 0;
        std::array<bool, TUpperPage::kSwitches> upperSwitches{};
        // With the pedals from kLowerPedalEntry.
        std::array<int, kLowerPedalEntry + TLowerPage::kPedals> lowerDrawbars{};
        bool vibLower = false;
        int upperPreset = 0;
        int lowerPreset = 0;
    };
    // entry as in the preset table: 0 ... 8 for the upper drawbars, 0 ... 12
    // for the lower and pedal drawbars.
    QSlider* Drawbar(Side side, int entry) const;
    int DrawbarValue(Side side, int entry) const;
    void SetDrawbarValue(Side side, int entry, int value);
    // The operation of the drawbar at entry, as its slider runs it on a move.
    void DrawbarMoved(Side side, int entry);
    void SetSwitch(int n, bool on);
    int VibKnob() const;
    void SetVibKnob(int index);
    void SetSelectedPreset(Side side, int preset);
    void ConnectUpper(TUpperPage& upper);
    void ConnectLower(TLowerPage& lower);
    // The first count drawbars of side, by entry; the side's tab is attached.
    void ConnectDrawbars(Side side, int count);
    void ConnectRegistration(TRegistrationField* field, const QString& text);
    void SendLive(int param, int value);

    // The preset tables and the chosen presets, as an undo step keeps them.
    struct PresetState
    {
        TPresetTable upper{Side::Upper};
        TPresetTable lower{Side::Lower};
        int upperPreset = 0;
        int lowerPreset = 0;
    };
    PresetState Snapshot() const;
    // Puts state back and sends value to param (none when negative). live:
    // the controls then follow the tables under their change rule, sending
    // what moves, as a preset choice or an import does; otherwise they only
    // show the tables and the one send is the step's.
    void Restore(const PresetState& state, bool live, int param, int value);
    // Keeps an edit that sent param live: undo sends oldValue with before's
    // tables, redo newValue with the tables as they are now; a slider being
    // dragged (continued) folds into one step.
    void RecordLive(const QString& text, const PresetState& before, int param, int oldValue,
                    int newValue, bool live = false, const void* key = nullptr,
                    bool continued = false);
    // False while code moves the controls (loads, replays): their operations
    // keep no step of their own.
    bool Recording() const;
    void RecordImport(Side side, const PresetState& before, const QString& pathBefore);
    // A step over both tables: undo puts before back, redo the tables as they
    // are now; undoToo and redoToo run after them.
    void PushTablesStep(const QString& text, const PresetState& before,
                        const std::function<void()>& undoToo = {},
                        const std::function<void()>& redoToo = {});

    void ImportPresets(Side side);
    void ExportPresets(Side side);
    QString& PresetFilePath(Side side);

    void Connect();

    Controls m_controls;
    TZr5Com& m_com;
    TZR5Record& m_record;
    TPageModel& m_pages;
    OperationHost& m_host;
    Prompter& m_prompter;
    TFileDialogs& m_dialogs;
    TNamedGuard m_guard;
    QUndoStack* m_undo = nullptr;
    TBoardImage* m_image = nullptr;
    TPresetMarks m_marks;
    TUpperPage* m_upper = nullptr;
    TLowerPage* m_lower = nullptr;
    Held m_held;
    // Held values change as under signal blockers: no operation runs.
    bool m_holdSilently = false;
    int m_quiet = 0;
    // The presets chosen before the last choice, for its undo.
    int m_upperShown = 0;
    int m_lowerShown = 0;
    // A drawbar was pressed: its next position starts a step of its own.
    bool m_dragStarts = false;
};

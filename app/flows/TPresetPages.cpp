/*
 * Keeps the Upper and Lower preset tables, the preset controls of both tabs and the top strip's
 * switches in step, sending each user edit to the board and recording it as an undo step. Until a
 * tab is built its values live in m_held, so accessors such as DrawbarValue, SwitchOn and
 * SelectedPreset read either the control or that held copy. An edit runs from a control's handler
 * into the table, then SendLive, then RecordLive. Changes that start in the tables run back
 * through StateToControls inside a QuietScope, so the handlers it triggers record nothing. Undo
 * steps keep whole PresetState snapshots, and Restore puts tables, chosen presets and controls
 * back from them.
 */
#include "TPresetPages.h"

#include "OperationHost.h"
#include "TBoardImage.h"
#include "TBoardInfoBox.h"
#include "TConnectionView.h"
#include "TFileDialogs.h"
#include "TLowerPage.h"
#include "TMainMenu.h"
#include "TPageModel.h"
#include "TPresetClip.h"
#include "TPresetControls.h"
#include "TPresetFile.h"
#include "TRegistrationField.h"
#include "TTableUndoStep.h"
#include "TTopStrip.h"
#include "TUpdateBox.h"
#include "TUpperPage.h"
#include "TZR5Record.h"
#include "TZr5Com.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QUndoStack>

#include <algorithm>

namespace {

constexpr int kScanCoreParam = TBoardCommand::kScanCoreParam;
// The value sent for a switch that is on; off sends 0.
constexpr int kSwitchOn = 255;
// Knob positions accepted from a table or the held copy; anything else is kept as -1, no
// selection.
constexpr int kVibKnobPositions = 6;

const QString kImportFilter = QStringLiteral("Import CSV (zr*.csv)");
const QString kExportFilter = QStringLiteral("Export Data (*.csv)");
const QString kPresetSuffix = QStringLiteral("csv");

// Code that moves controls while it runs: their operations keep no undo step.
struct QuietScope
{
    // Scopes nest by counting, so Recording stays false until the outermost scope ends.
    explicit QuietScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~QuietScope() { --m_depth; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
    int& m_depth;
};

// What the Edit menu calls a drawbar's step.
QString DrawbarName(TPresetTable::Side side, int entry)
{
    // Upper entries are numbered from 0; lower entries past the manual drawbars number the pedals
    // from 0 again, e.g. entry kDrawbars + 1 is "Pedal Drawbar 1".
    if (side == TPresetTable::Side::Upper)
        return QStringLiteral("Upper Drawbar %1").arg(entry);
    if (entry < TLowerPage::kDrawbars)
        return QStringLiteral("Lower Drawbar %1").arg(entry);
    return QStringLiteral("Pedal Drawbar %1").arg(entry - TLowerPage::kDrawbars);
}

} // namespace

TPresetPages::TPresetPages(const Controls& controls, TZr5Com& com, TZR5Record& record,
                           TPageModel& pages, OperationHost& host, Prompter& prompter,
                           TFileDialogs& dialogs, TNamedGuard guard, QObject* parent)
    : QObject(parent), m_controls(controls), m_com(com), m_record(record), m_pages(pages),
      m_host(host), m_prompter(prompter), m_dialogs(dialogs), m_guard(std::move(guard)),
      m_marks(pages)
{
    setObjectName("PresetPages");
    // Only the strip switches and menu items are wired here; a tab's controls are wired when that
    // tab attaches.
    Connect();
}

// Switches 0 to 7 count up from kSwitchFirst; switch 8 maps to kSwitchSecondFirst, 9 to the one
// after it, and so on.
int TPresetPages::SwitchParam(int n)
{
    // The reverb, jack and split switches follow a gap in the board's numbers.
    return n < 8 ? TBoardCommand::kSwitchFirst + n : TBoardCommand::kSwitchSecondFirst + (n - 8);
}

// Numbers below kSwitches are the upper page's boxes, those up to kFirstSwitch the lower vibrato
// box, the rest the strip's; a tab not yet built gives null.
QCheckBox* TPresetPages::CheckBox(int n) const
{
    if (n < TUpperPage::kSwitches)
        return m_upper ? m_upper->CheckBox(n) : nullptr;
    if (n < TTopStrip::kFirstSwitch)
        return m_lower ? m_lower->CheckBox5() : nullptr;
    return m_controls.strip.CheckBox(n);
}

bool TPresetPages::SwitchOn(int n) const
{
    if (const QCheckBox* box = CheckBox(n))
        return box->isChecked();
    // With no box the held copy answers; any number from kSwitches on reads the held lower
    // vibrato.
    return n < TUpperPage::kSwitches ? m_held.upperSwitches[size_t(n)] : m_held.vibLower;
}

void TPresetPages::SetSwitch(int n, bool on)
{
    // A box's toggled connection runs CheckBoxClick when the state really changes, so nothing more
    // is needed here.
    if (QCheckBox* box = CheckBox(n)) {
        box->setChecked(on);
        return;
    }
    bool& held = n < TUpperPage::kSwitches ? m_held.upperSwitches[size_t(n)] : m_held.vibLower;
    if (held == on)
        return;
    held = on;
    // Without a box the handler is called directly, mirroring the box's signal; Restore sets
    // m_holdSilently to suppress it.
    if (!m_holdSilently)
        CheckBoxClick(n);
}

QSlider* TPresetPages::Drawbar(Side side, int entry) const
{
    if (side == Side::Upper)
        return m_upper ? m_upper->TrackBarU(entry) : nullptr;
    if (!m_lower)
        return nullptr;
    // Lower entries past the manual drawbars are the pedal sliders, counted from kLowerPedalEntry.
    return entry < TLowerPage::kDrawbars ? m_lower->TrackBarL(entry)
                                         : m_lower->TrackBarB(entry - kLowerPedalEntry);
}

int TPresetPages::DrawbarValue(Side side, int entry) const
{
    if (const QSlider* slider = Drawbar(side, entry))
        return slider->value();
    return side == Side::Upper ? m_held.upperDrawbars[size_t(entry)]
                               : m_held.lowerDrawbars[size_t(entry)];
}

void TPresetPages::SetDrawbarValue(Side side, int entry, int value)
{
    if (QSlider* slider = Drawbar(side, entry)) {
        slider->setValue(value);
        return;
    }
    int& held = side == Side::Upper ? m_held.upperDrawbars[size_t(entry)]
                                    : m_held.lowerDrawbars[size_t(entry)];
    // Clamped as a slider would clamp, so held and shown positions agree; a value of -3 is held as
    // 0.
    const int position = std::clamp(value, 0, TPresetControls::kDrawbarMax);
    if (held == position)
        return;
    held = position;
    if (!m_holdSilently)
        DrawbarMoved(side, entry);
}

void TPresetPages::DrawbarMoved(Side side, int entry)
{
    if (side == Side::Upper)
        TrackBarUChange(entry);
    else if (entry < TLowerPage::kDrawbars)
        TrackBarLChange(entry);
    else
        TrackBarBChange(entry - kLowerPedalEntry);
}

int TPresetPages::VibKnob() const
{
    return m_upper ? m_upper->ComboBoxVibKnob()->currentIndex() : m_held.vibKnob;
}

void TPresetPages::SetVibKnob(int index)
{
    if (m_upper)
        m_upper->ComboBoxVibKnob()->setCurrentIndex(index);
    else
        m_held.vibKnob = index >= 0 && index < kVibKnobPositions ? index : -1;
}

int TPresetPages::SelectedPreset(Side side) const
{
    if (side == Side::Upper)
        return m_upper ? m_upper->ComboBoxUpperPreset()->currentIndex() : m_held.upperPreset;
    return m_lower ? m_lower->ComboBoxLowerPreset()->currentIndex() : m_held.lowerPreset;
}

void TPresetPages::SetSelectedPreset(Side side, int preset)
{
    // Only the held value is range-checked here; a built page's combo is given the index as it
    // comes.
    const int held = preset >= 0 && preset < TPresetControls::PresetNames().size() ? preset : -1;
    if (side == Side::Upper) {
        if (m_upper)
            m_upper->ComboBoxUpperPreset()->setCurrentIndex(preset);
        else
            m_held.upperPreset = held;
    } else {
        if (m_lower)
            m_lower->ComboBoxLowerPreset()->setCurrentIndex(preset);
        else
            m_held.lowerPreset = held;
    }
}

void TPresetPages::AttachUpperPage(TUpperPage& page)
{
    // Shown before the operations are connected: showing what the controls
    // already hold changes nothing and sends nothing.
    page.ComboBoxUpperPreset()->setCurrentIndex(m_held.upperPreset);
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        page.TrackBarU(n)->setValue(m_held.upperDrawbars[size_t(n)]);
    page.ComboBoxVibKnob()->setCurrentIndex(m_held.vibKnob);
    for (int n = 0; n < TUpperPage::kSwitches; ++n)
        page.CheckBox(n)->setChecked(m_held.upperSwitches[size_t(n)]);
    // From here the accessors read this page instead of m_held, and the held upper values are no
    // longer updated.
    m_upper = &page;
    m_marks.SetUpper(&page);
    ConnectUpper(page);
    ShowBoardMarks();
}

void TPresetPages::AttachLowerPage(TLowerPage& page)
{
    page.ComboBoxLowerPreset()->setCurrentIndex(m_held.lowerPreset);
    for (int n = 0; n < TLowerPage::kDrawbars; ++n)
        page.TrackBarL(n)->setValue(m_held.lowerDrawbars[size_t(n)]);
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        page.TrackBarB(n)->setValue(m_held.lowerDrawbars[size_t(kLowerPedalEntry + n)]);
    page.CheckBox5()->setChecked(m_held.vibLower);
    m_lower = &page;
    m_marks.SetLower(&page);
    ConnectLower(page);
    ShowBoardMarks();
}

void TPresetPages::Connect()
{
    // Strip switches exist from the start, so only they are connected before any tab attaches.
    for (int n = TTopStrip::kFirstSwitch; n < kSwitchCount; ++n)
        connect(CheckBox(n), &QCheckBox::toggled, this, [this, n] { CheckBoxClick(n); });

    TMainMenu* menu = &m_controls.menu;
    connect(menu->ImportUpperPresets1(), &QAction::triggered, this,
            &TPresetPages::ImportUpperPresets1Click);
    connect(menu->ImportLowerPresets1(), &QAction::triggered, this,
            &TPresetPages::ImportLowerPresets1Click);
    connect(menu->ExportUpperPresets1(), &QAction::triggered, this,
            &TPresetPages::ExportUpperPresets1Click);
    connect(menu->ExportLowerPresets1(), &QAction::triggered, this,
            &TPresetPages::ExportLowerPresets1Click);
}

void TPresetPages::ConnectUpper(TUpperPage& upper)
{
    ConnectDrawbars(Side::Upper, TUpperPage::kDrawbars);
    for (int n = 0; n < TUpperPage::kSwitches; ++n)
        connect(upper.CheckBox(n), &QCheckBox::toggled, this, [this, n] { CheckBoxClick(n); });
    ConnectRegistration(upper.EditRegistrationU(), QStringLiteral("Upper Registration"));
    connect(upper.ComboBoxVibKnob(), &QComboBox::activated, this,
            &TPresetPages::ComboBoxVibKnobChange);
    connect(upper.ComboBoxUpperPreset(), &QComboBox::activated, this,
            &TPresetPages::ComboBoxUpperPresetChange);
    connect(upper.BtnCopyPresetU(), &QPushButton::clicked, this,
            [this] { CopyPreset(Side::Upper); });
    connect(upper.BtnPastePresetU(), &QPushButton::clicked, this,
            [this] { PastePreset(Side::Upper); });
}

void TPresetPages::ConnectLower(TLowerPage& lower)
{
    // The lower side counts manual and pedal entries together.
    ConnectDrawbars(Side::Lower, kLowerPedalEntry + TLowerPage::kPedals);
    // The lower vibrato box is switch number kSwitches, the one after the upper switches.
    const int vibLower = TUpperPage::kSwitches;
    connect(lower.CheckBox5(), &QCheckBox::toggled, this,
            [this, vibLower] { CheckBoxClick(vibLower); });
    ConnectRegistration(lower.EditRegistrationL(), QStringLiteral("Lower Registration"));
    connect(lower.ComboBoxLowerPreset(), &QComboBox::activated, this,
            &TPresetPages::ComboBoxLowerPresetChange);
    connect(lower.BtnCopyPresetL(), &QPushButton::clicked, this,
            [this] { CopyPreset(Side::Lower); });
    connect(lower.BtnPastePresetL(), &QPushButton::clicked, this,
            [this] { PastePreset(Side::Lower); });
}

void TPresetPages::ConnectDrawbars(Side side, int count)
{
    for (int entry = 0; entry < count; ++entry) {
        QSlider* slider = Drawbar(side, entry);
        connect(slider, &QSlider::valueChanged, this,
                [this, side, entry] { DrawbarMoved(side, entry); });
        // Pressing marks the next value change as the start of a new drag, so it does not join the
        // previous drag's step; DrawbarChange clears the flag again.
        connect(slider, &QSlider::sliderPressed, this, [this] { m_dragStarts = true; });
    }
}

void TPresetPages::ConnectRegistration(TRegistrationField* field, const QString& text)
{
    // A registration that moves several drawbars is one step.
    connect(field, &TRegistrationField::SettingDrawbars, this, [this, text] {
        // The macro gathers the drawbar steps pushed between the two signals into one undo entry,
        // and it is opened only while recording.
        if (Recording())
            m_undo->beginMacro(text);
    });
    connect(field, &TRegistrationField::DrawbarsSet, this, [this] {
        if (Recording())
            m_undo->endMacro();
    });
}

void TPresetPages::SetBoardImage(TBoardImage* image)
{
    // The old image's Changed signal must no longer redraw the marks here.
    if (m_image)
        disconnect(m_image, nullptr, this, nullptr);
    m_image = image;
    if (m_image)
        connect(m_image, &TBoardImage::Changed, this, &TPresetPages::ShowBoardMarks);
    ShowBoardMarks();
}

void TPresetPages::ShowBoardMarks()
{
    m_marks.Show(m_image);
    // Emitted on every mark refresh, so after each table change that reaches this point.
    emit PresetsChanged();
}

TPresetTable& TPresetPages::Table(Side side)
{
    return side == Side::Upper ? m_pages.upperPresets() : m_pages.lowerPresets();
}

void TPresetPages::SendLive(int param, int value)
{
    // With no connection nothing is sent, but the table still changes and the step is still
    // recorded.
    if (m_com.Connected())
        m_com.SetParam(param, value, false);
}

void TPresetPages::DrawbarChange(Side side, int entry, int param)
{
    // The position is already clamped to the slider's range, so a table value
    // outside it is replaced only when the shown position actually moved.
    const int position = DrawbarValue(side, entry);
    // A snapshot costs two table copies, so it is taken only when it will be recorded.
    const PresetState before = Recording() ? Snapshot() : PresetState();
    // The old entry is read before the write so undo can send it back to the board.
    const int old = Table(side).entry(SelectedPreset(side), entry);
    Table(side).setEntry(SelectedPreset(side), entry, position);
    SendLive(param, position);
    if (Recording()) {
        // The positions of one drag after its first are one step with it.
        QSlider* slider = Drawbar(side, entry);
        // The step joins the previous one only mid-drag, after the first value; the slider is the
        // merge key passed to SetMerging.
        const bool joins = slider && slider->isSliderDown() && !m_dragStarts;
        RecordLive(DrawbarName(side, entry), before, param, old, position, false, slider, joins);
    }
    // Cleared after every change, so only the first value after a press counts as a start.
    m_dragStarts = false;
    // Code moving many controls marks them once, at its end.
    if (m_quiet == 0)
        ShowBoardMarks();
}

void TPresetPages::TrackBarUChange(int n)
{
    DrawbarChange(Side::Upper, n, kUpperDrawbarParam + n);
}

void TPresetPages::TrackBarLChange(int n)
{
    DrawbarChange(Side::Lower, n, kLowerDrawbarParam + n);
}

void TPresetPages::TrackBarBChange(int n)
{
    DrawbarChange(Side::Lower, kLowerPedalEntry + n, kPedalParam + n);
}

void TPresetPages::ComboBoxVibKnobChange()
{
    const int index = VibKnob();
    const PresetState before = Recording() ? Snapshot() : PresetState();
    const int old = Table(Side::Upper).entry(SelectedPreset(Side::Upper), kUpperVibKnobEntry);
    Table(Side::Upper).setEntry(SelectedPreset(Side::Upper), kUpperVibKnobEntry, index);
    SendLive(kVibKnobParam, index);
    if (Recording())
        RecordLive(QStringLiteral("Vibrato Knob"), before, kVibKnobParam, old, index);
    ShowBoardMarks();
}

void TPresetPages::ComboBoxUpperPresetChange()
{
    PresetState before = Snapshot();
    // The combo already shows the new preset when activated fires, so Snapshot reads the new
    // index; m_upperShown still names the old one, which is what before needs.
    before.upperPreset = m_upperShown;
    m_upperShown = SelectedPreset(Side::Upper);
    SendLive(kUpperPresetParam, SelectedPreset(Side::Upper));
    // The sliders it moves send their new positions through their own handlers, but the quiet
    // scope keeps them from recording.
    StateToControls();
    if (Recording())
        RecordLive(QStringLiteral("Upper Preset"), before, kUpperPresetParam, before.upperPreset,
                   m_upperShown, true);
}

void TPresetPages::ComboBoxLowerPresetChange()
{
    PresetState before = Snapshot();
    before.lowerPreset = m_lowerShown;
    m_lowerShown = SelectedPreset(Side::Lower);
    SendLive(kLowerPresetParam, SelectedPreset(Side::Lower));
    StateToControls();
    if (Recording())
        RecordLive(QStringLiteral("Lower/Pedal Preset"), before, kLowerPresetParam,
                   before.lowerPreset, m_lowerShown, true);
}

void TPresetPages::CheckBoxClick(int n)
{
    const PresetState before = Recording() ? Snapshot() : PresetState();
    // ControlsToState first writes every control into the tables, so the buttons entry already
    // includes this switch.
    ControlsToState();
    const bool on = SwitchOn(n);
    SendLive(SwitchParam(n), on ? kSwitchOn : 0);
    if (Recording())
        RecordLive(CheckBox(n) ? CheckBox(n)->text() : QString(), before, SwitchParam(n),
                   on ? 0 : kSwitchOn, on ? kSwitchOn : 0);
}

TPresetPages::PresetState TPresetPages::Snapshot() const
{
    PresetState state;
    // Whole tables are copied, so each step holds both tables for both states.
    state.upper = m_pages.upperPresets();
    state.lower = m_pages.lowerPresets();
    state.upperPreset = SelectedPreset(Side::Upper);
    state.lowerPreset = SelectedPreset(Side::Lower);
    return state;
}

void TPresetPages::Restore(const PresetState& state, bool live, int param, int value)
{
    Table(Side::Upper) = state.upper;
    Table(Side::Lower) = state.lower;
    m_upperShown = state.upperPreset;
    m_lowerShown = state.lowerPreset;
    // The blockers are owned here so they all release together at clear(), before the sends below.
    std::vector<std::unique_ptr<QSignalBlocker>> blocked;
    const auto block = [&blocked](QObject* control) {
        if (control)
            blocked.push_back(std::make_unique<QSignalBlocker>(control));
    };
    if (m_upper)
        block(m_upper->ComboBoxUpperPreset());
    if (m_lower)
        block(m_lower->ComboBoxLowerPreset());
    SetSelectedPreset(Side::Upper, state.upperPreset);
    SetSelectedPreset(Side::Lower, state.lowerPreset);
    // Not live: drawbars and boxes are blocked so StateToControls moves them without their
    // handlers sending or writing the tables, and m_holdSilently does the same for held values of
    // tabs not built.
    if (!live) {
        // The controls only show the tables: what goes to the board is the
        // step's own send.
        for (int n = 0; n < TUpperPage::kDrawbars; ++n)
            block(Drawbar(Side::Upper, n));
        for (int n = 0; n < TLowerPage::kDrawbars + TLowerPage::kPedals; ++n)
            block(Drawbar(Side::Lower, n));
        for (int n = 0; n < kSwitchCount; ++n)
            block(CheckBox(n));
        m_holdSilently = true;
        StateToControls();
        m_holdSilently = false;
    }
    blocked.clear();
    // A negative param means the step has no send of its own; PushTablesStep passes -1.
    if (param >= 0)
        SendLive(param, value);
    // Live: StateToControls runs unblocked, so each control that moves sends its value, while its
    // quiet scope keeps the moves from recording.
    if (live)
        StateToControls();
}

bool TPresetPages::Recording() const
{
    // Without an undo stack nothing is recorded; m_quiet counts the open QuietScopes.
    return m_undo && m_quiet == 0;
}

void TPresetPages::RecordLive(const QString& text, const PresetState& before, int param,
                              int oldValue, int newValue, bool live, const void* key,
                              bool continued)
{
    // The after state is taken now, once the change is in the tables; the caller took before ahead
    // of it.
    const PresetState after = Snapshot();
    auto apply = [this, param, live](const PresetState& state, int value) {
        Restore(state, live, param, value);
    };
    // Each closure holds its own copy of a state: undo restores before and sends oldValue to
    // param, redo restores after and sends newValue. The stack takes ownership of the pushed step.
    auto* step = new TTableUndoStep(
        text, [=] { apply(before, oldValue); }, [=] { apply(after, newValue); });
    step->SetMerging(key, continued);
    m_undo->push(step);
}

void TPresetPages::CopyPreset(Side side)
{
    QGuiApplication::clipboard()->setText(TPresetClip::text(Table(side), SelectedPreset(side)));
}

void TPresetPages::PastePreset(Side side)
{
    const TPresetClip::Parsed clip = TPresetClip::parse(QGuiApplication::clipboard()->text());
    // Text that does not parse shows its error in the status bar and changes nothing.
    if (!clip.error.isEmpty()) {
        m_controls.status.showMessage(clip.error);
        return;
    }
    // Read before the quiet scope, since Recording is false inside it.
    const bool recording = Recording();
    const PresetState before = Snapshot();
    const int knobBefore = VibKnob();
    {
        const QuietScope quiet(m_quiet);
        const int preset = SelectedPreset(side);
        const TPresetClip::Entries entries = TPresetClip::entriesFor(clip, side);
        // Only the entries the clip holds for this side are written; the preset's other entries
        // keep their values.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            Table(side).setEntry(preset, it.key(), it.value());
        StateToControls();
    }
    // A knob set by code stays silent, but a pasted preset is an edit: the
    // board has to hear the new position like the drawbars and switches,
    // and its undo and redo the position they put back.
    const int knobAfter = VibKnob();
    // Only the upper side has a knob, and only a change of position is sent.
    const bool knobMoved = side == Side::Upper && knobAfter != knobBefore;
    const auto sendKnob = [this, knobMoved](int position) {
        // A negative position is no selection and sends nothing.
        if (knobMoved && position >= 0)
            SendLive(kVibKnobParam, position);
    };
    sendKnob(knobAfter);
    if (recording)
        PushTablesStep(
            side == Side::Upper ? QStringLiteral("Paste Upper Preset")
                                : QStringLiteral("Paste Lower Preset"),
            before, [sendKnob, knobBefore] { sendKnob(knobBefore); },
            [sendKnob, knobAfter] { sendKnob(knobAfter); });
}

void TPresetPages::ControlsToState()
{
    TZR5Record& record = m_record;
    TUpdateBox* update = &m_controls.update;

    record.FPGAversion = m_controls.info.FPGAversion()->text();
    record.ScanCore = m_pages.OrganValueOf(kScanCoreParam);
    // Always set, whatever the record held before.
    record.SaveDF = true;
    record.RestoreOrgan = update->CheckRestoreOrgan()->isChecked();
    record.RestoreMidi = update->CheckRestoreMidi()->isChecked();
    record.RestorePresets = update->CheckRestorePresets()->isChecked();

    TPresetTable& upperTable = Table(Side::Upper);
    const int upperPreset = SelectedPreset(Side::Upper);
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        upperTable.setEntry(upperPreset, n, DrawbarValue(Side::Upper, n));
    // A list without a selection shows an entry it holds no item for (one
    // from a file or the board); that value stays rather than becoming -1.
    if (VibKnob() >= 0)
        upperTable.setEntry(upperPreset, kUpperVibKnobEntry, VibKnob());
    // Upper switch n is bit n, e.g. switches 0 and 2 on give 5.
    qint32 buttons = 0;
    for (int n = 0; n < TUpperPage::kSwitches; ++n) {
        if (SwitchOn(n))
            buttons |= 1 << n;
    }
    upperTable.setEntry(upperPreset, kUpperButtonsEntry, buttons);

    TPresetTable& lowerTable = Table(Side::Lower);
    const int lowerPreset = SelectedPreset(Side::Lower);
    for (int n = 0; n < TLowerPage::kDrawbars; ++n)
        lowerTable.setEntry(lowerPreset, n, DrawbarValue(Side::Lower, n));
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        lowerTable.setEntry(lowerPreset, kLowerPedalEntry + n,
                            DrawbarValue(Side::Lower, kLowerPedalEntry + n));
    // The lower buttons entry gets only the vibrato bit here; any other bit is cleared.
    lowerTable.setEntry(lowerPreset, kLowerButtonsEntry,
                        SwitchOn(TUpperPage::kSwitches) ? kVibLowerBit : 0);

    record.Device = m_controls.connection.ShownDevice();
    ShowBoardMarks();
}

// Each slider and switch box set here may run its own operation (see the
// class comment); a switch's operation captures the whole state again, which
// is why a buttons entry is read only once, before its first box changes.
void TPresetPages::StateToControls()
{
    // The controls follow the tables here; no user edit to keep.
    const QuietScope quiet(m_quiet);
    // Kept so the next preset change knows which preset was shown before it.
    m_upperShown = SelectedPreset(Side::Upper);
    m_lowerShown = SelectedPreset(Side::Lower);
    const TZR5Record& record = m_record;
    TUpdateBox* update = &m_controls.update;

    update->CheckRestoreOrgan()->setChecked(record.RestoreOrgan);
    update->CheckRestoreMidi()->setChecked(record.RestoreMidi);
    update->CheckRestorePresets()->setChecked(record.RestorePresets);

    const TPresetTable& upperTable = Table(Side::Upper);
    const int upperPreset = SelectedPreset(Side::Upper);
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        SetDrawbarValue(Side::Upper, n, upperTable.entry(upperPreset, n));
    const qint32 knob = upperTable.entry(upperPreset, kUpperVibKnobEntry);
    // Knob entries outside the positions show as no selection.
    SetVibKnob(knob >= 0 && knob < kVibKnobPositions ? knob : -1);
    // Only the low eight bits carry switches; higher bits in the entry are ignored.
    const qint32 upperButtons = upperTable.entry(upperPreset, kUpperButtonsEntry) & 0xFF;
    for (int n = 0; n < TUpperPage::kSwitches; ++n)
        SetSwitch(n, (upperButtons & (1 << n)) != 0);

    const TPresetTable& lowerTable = Table(Side::Lower);
    const int lowerPreset = SelectedPreset(Side::Lower);
    for (int n = 0; n < TLowerPage::kDrawbars; ++n)
        SetDrawbarValue(Side::Lower, n, lowerTable.entry(lowerPreset, n));
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        SetDrawbarValue(Side::Lower, kLowerPedalEntry + n,
                        lowerTable.entry(lowerPreset, kLowerPedalEntry + n));
    SetSwitch(TUpperPage::kSwitches,
              (lowerTable.entry(lowerPreset, kLowerButtonsEntry) & kVibLowerBit) != 0);
    const qint32 jackSplit = lowerTable.entry(lowerPreset, kLowerJackSplitEntry) & 0xFF;
    TTopStrip* strip = &m_controls.strip;
    // Strip boxes 10 and 11 follow the jack and split bits of the lower jack/split entry, and
    // their toggled connections run CheckBoxClick.
    strip->CheckBox(10)->setChecked((jackSplit & kJackConfBit) != 0);
    strip->CheckBox(11)->setChecked((jackSplit & kSplitOnBit) != 0);

    TBoardInfoBox* info = &m_controls.info;
    info->EditUserName()->setText(record.Owner);
    info->FPGAversion()->setText(record.FPGAversion);
    // QString::number always writes "." whatever the system's locale says.
    info->EditFirmwareVersion()->setText(
        QString::number(record.FirmwareVersion, 'g', QLocale::FloatingPointShortest));
    info->EditSerialNumber()->setText(QString::number(record.SerialNumber));
    m_controls.connection.ShowDevice(record.Device);
    m_controls.connection.ShowComPort(record.ComPort);
    ShowBoardMarks();
}

void TPresetPages::ClearSwitches()
{
    // None of the switch changes records; each switch that was on still sends its off through its
    // handler.
    const QuietScope quiet(m_quiet);
    for (int n = 0; n < kSwitchCount; ++n)
        SetSwitch(n, false);
    // The two clear parameters are sent only after every switch is off.
    SendLive(kClearParamA, 0);
    SendLive(kClearParamB, 0);
    ShowBoardMarks();
}

TFileResult TPresetPages::LoadUpperPresetFile(const QString& path)
{
    TFileResult result = m_pages.LoadUpperPresetFile(path);
    // Controls follow only a successful load; a failed one leaves them as they were.
    if (result.ok())
        StateToControls();
    return result;
}

TFileResult TPresetPages::LoadLowerPresetFile(const QString& path)
{
    TFileResult result = m_pages.LoadLowerPresetFile(path);
    if (result.ok())
        StateToControls();
    return result;
}

QString& TPresetPages::PresetFilePath(Side side)
{
    // A reference into the record, so callers set the path remembered for that side.
    return side == Side::Upper ? m_record.UpperPresetFile : m_record.LowerPresetFile;
}

void TPresetPages::ImportUpperPresets1Click()
{
    ImportPresets(Side::Upper);
}

void TPresetPages::ImportLowerPresets1Click()
{
    ImportPresets(Side::Lower);
}

void TPresetPages::ExportUpperPresets1Click()
{
    ExportPresets(Side::Upper);
}

void TPresetPages::ExportLowerPresets1Click()
{
    ExportPresets(Side::Lower);
}

void TPresetPages::ImportPresets(Side side)
{
    // The whole import is one operation: refused before its dialog while
    // another runs, and the remembered path left alone then.
    m_guard(QStringLiteral("Import"), [&] {
        const QString path = m_prompter.OpenFileName(m_dialogs.Open(
            side == Side::Upper ? QStringLiteral("ZR5 Import Upper Presets Data File")
                                : QStringLiteral("ZR5 Import Lower Presets Data File"),
            kImportFilter, kPresetSuffix));
        // An empty path means the dialog was cancelled; nothing changes.
        if (path.isEmpty())
            return;
        m_dialogs.OpenChosen(path);
        // Taken before the load, so one undo step restores both the table and the path.
        const PresetState before = Snapshot();
        const QString pathBefore = PresetFilePath(side);
        const TFileResult result =
            side == Side::Upper ? LoadUpperPresetFile(path) : LoadLowerPresetFile(path);
        // A failed load leaves the operation here, before the path is stored or a step recorded.
        result.throwIfFailed();
        // Stored only once read: the path is loaded again at the next start,
        // and a file that was refused must not become the page then.
        PresetFilePath(side) = path;
        if (Recording())
            RecordImport(side, before, pathBefore);
        // Warnings are printed only after a successful load.
        for (const QString& line : result.warningConsoleTexts())
            m_host.ConsoleLine(line);
    });
}

void TPresetPages::ExportPresets(Side side)
{
    m_guard(QStringLiteral("Export"), [&] {
        const QString path = m_prompter.SaveFileName(m_dialogs.Save(
            side == Side::Upper ? QStringLiteral("ZR5 Export Upper Presets Data File")
                                : QStringLiteral("ZR5 Export Lower Presets Data File"),
            kExportFilter, kPresetSuffix));
        if (path.isEmpty())
            return;
        m_dialogs.SaveChosen(path);
        // The table as it stands: edits are in it already, so no ControlsToState.
        TPresetFile::write(path, Table(side)).throwIfFailed();
        PresetFilePath(side) = path;
    });
}

void TPresetPages::RecordTaken(const TPresetTable& before, const QString& text)
{
    if (!Recording())
        return;
    PresetState old = Snapshot();
    (before.side() == Side::Upper ? old.upper : old.lower) = before;
    PushTablesStep(text, old);
}

void TPresetPages::RecordImport(Side side, const PresetState& before, const QString& pathBefore)
{
    // Read after the import has stored the new path.
    const QString pathAfter = PresetFilePath(side);
    // The table and the file it comes from go back together.
    PushTablesStep(
        side == Side::Upper ? QStringLiteral("Import Upper Presets")
                            : QStringLiteral("Import Lower Presets"),
        before, [this, side, pathBefore] { PresetFilePath(side) = pathBefore; },
        [this, side, pathAfter] { PresetFilePath(side) = pathAfter; });
}

void TPresetPages::PushTablesStep(const QString& text, const PresetState& before,
                                  const std::function<void()>& undoToo,
                                  const std::function<void()>& redoToo)
{
    // The after state is taken now; the caller took before ahead of the change.
    const PresetState after = Snapshot();
    // As the change itself did, the controls follow the table and send what
    // moves.
    m_undo->push(new TTableUndoStep(
        text,
        [=, this] {
            // Restored live with no parameter of its own, so the controls that move send their
            // values, and undoToo runs last, e.g. putting back the path or the knob.
            Restore(before, true, -1, 0);
            if (undoToo)
                undoToo();
        },
        [=, this] {
            Restore(after, true, -1, 0);
            if (redoToo)
                redoToo();
        }));
}

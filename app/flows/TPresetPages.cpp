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

namespace {

constexpr int kScanCoreParam = TBoardCommand::kScanCoreParam;
constexpr int kSwitchOn = 255;
constexpr int kVibKnobPositions = 6;

const QString kImportFilter = QStringLiteral("Import CSV (zr*.csv)");
const QString kExportFilter = QStringLiteral("Export Data (*.csv)");
const QString kPresetSuffix = QStringLiteral("csv");

// Code that moves controls while it runs: their operations keep no undo step.
struct QuietScope
{
    explicit QuietScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~QuietScope() { --m_depth; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
    int& m_depth;
};

// What the Edit menu calls a drawbar's step.
QString DrawbarName(TPresetTable::Side side, int entry)
{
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
      m_marks(controls.upper, controls.lower, pages)
{
    setObjectName("PresetPages");
    Connect();
}

int TPresetPages::SwitchParam(int n)
{
    // The reverb, jack and split switches follow a gap in the board's numbers.
    return n < 8 ? TBoardCommand::kSwitchFirst + n : TBoardCommand::kSwitchSecondFirst + (n - 8);
}

QCheckBox* TPresetPages::CheckBox(int n) const
{
    if (n < TUpperPage::kSwitches)
        return m_controls.upper.CheckBox(n);
    if (n < TTopStrip::kFirstSwitch)
        return m_controls.lower.CheckBox5();
    return m_controls.strip.CheckBox(n);
}

void TPresetPages::Connect()
{
    TUpperPage* upper = &m_controls.upper;
    TLowerPage* lower = &m_controls.lower;
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        connect(upper->TrackBarU(n), &QSlider::valueChanged, this,
                [this, n] { TrackBarUChange(n); });
    for (int n = 0; n < TLowerPage::kDrawbars; ++n)
        connect(lower->TrackBarL(n), &QSlider::valueChanged, this,
                [this, n] { TrackBarLChange(n); });
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        connect(lower->TrackBarB(n), &QSlider::valueChanged, this,
                [this, n] { TrackBarBChange(n); });
    for (int n = 0; n < kSwitchCount; ++n)
        connect(CheckBox(n), &QCheckBox::toggled, this, [this, n] { CheckBoxClick(n); });
    std::vector<QSlider*> drawbars;
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        drawbars.push_back(upper->TrackBarU(n));
    for (int n = 0; n < TLowerPage::kDrawbars; ++n)
        drawbars.push_back(lower->TrackBarL(n));
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        drawbars.push_back(lower->TrackBarB(n));
    for (QSlider* drawbar : drawbars)
        connect(drawbar, &QSlider::sliderPressed, this, [this] { m_dragStarts = true; });

    // A registration that moves several drawbars is one step.
    for (TRegistrationField* field : {upper->EditRegistrationU(), lower->EditRegistrationL()}) {
        const QString text = field == upper->EditRegistrationU()
                                 ? QStringLiteral("Upper Registration")
                                 : QStringLiteral("Lower Registration");
        connect(field, &TRegistrationField::SettingDrawbars, this, [this, text] {
            if (Recording())
                m_undo->beginMacro(text);
        });
        connect(field, &TRegistrationField::DrawbarsSet, this, [this] {
            if (Recording())
                m_undo->endMacro();
        });
    }

    connect(upper->ComboBoxVibKnob(), &QComboBox::activated, this,
            &TPresetPages::ComboBoxVibKnobChange);
    connect(upper->ComboBoxUpperPreset(), &QComboBox::activated, this,
            &TPresetPages::ComboBoxUpperPresetChange);
    connect(lower->ComboBoxLowerPreset(), &QComboBox::activated, this,
            &TPresetPages::ComboBoxLowerPresetChange);

    connect(upper->BtnCopyPresetU(), &QPushButton::clicked, this,
            [this] { CopyPreset(Side::Upper); });
    connect(upper->BtnPastePresetU(), &QPushButton::clicked, this,
            [this] { PastePreset(Side::Upper); });
    connect(lower->BtnCopyPresetL(), &QPushButton::clicked, this,
            [this] { CopyPreset(Side::Lower); });
    connect(lower->BtnPastePresetL(), &QPushButton::clicked, this,
            [this] { PastePreset(Side::Lower); });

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

void TPresetPages::SetBoardImage(TBoardImage* image)
{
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
    emit PresetsChanged();
}

TPresetTable& TPresetPages::Table(Side side)
{
    return side == Side::Upper ? m_pages.upperPresets() : m_pages.lowerPresets();
}

int TPresetPages::SelectedPreset(Side side) const
{
    return side == Side::Upper ? m_controls.upper.ComboBoxUpperPreset()->currentIndex()
                               : m_controls.lower.ComboBoxLowerPreset()->currentIndex();
}

void TPresetPages::SendLive(int param, int value)
{
    if (m_com.Connected())
        m_com.SetParam(param, value, false);
}

void TPresetPages::DrawbarChange(Side side, QSlider* slider, int entry, int param)
{
    // The position is already clamped to the slider's range, so a table value
    // outside it is replaced only when the shown position actually moved.
    const int position = slider->value();
    const PresetState before = Recording() ? Snapshot() : PresetState();
    const int old = Table(side).entry(SelectedPreset(side), entry);
    Table(side).setEntry(SelectedPreset(side), entry, position);
    SendLive(param, position);
    if (Recording()) {
        // The positions of one drag after its first are one step with it.
        const bool joins = slider->isSliderDown() && !m_dragStarts;
        RecordLive(DrawbarName(side, entry), before, param, old, position, false, slider, joins);
    }
    m_dragStarts = false;
    // Code moving many controls marks them once, at its end.
    if (m_quiet == 0)
        ShowBoardMarks();
}

void TPresetPages::TrackBarUChange(int n)
{
    DrawbarChange(Side::Upper, m_controls.upper.TrackBarU(n), n, kUpperDrawbarParam + n);
}

void TPresetPages::TrackBarLChange(int n)
{
    DrawbarChange(Side::Lower, m_controls.lower.TrackBarL(n), n, kLowerDrawbarParam + n);
}

void TPresetPages::TrackBarBChange(int n)
{
    DrawbarChange(Side::Lower, m_controls.lower.TrackBarB(n), kLowerPedalEntry + n,
                  kPedalParam + n);
}

void TPresetPages::ComboBoxVibKnobChange()
{
    const int index = m_controls.upper.ComboBoxVibKnob()->currentIndex();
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
    before.upperPreset = m_upperShown;
    m_upperShown = SelectedPreset(Side::Upper);
    SendLive(kUpperPresetParam, SelectedPreset(Side::Upper));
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
    ControlsToState();
    const bool on = CheckBox(n)->isChecked();
    SendLive(SwitchParam(n), on ? kSwitchOn : 0);
    if (Recording())
        RecordLive(CheckBox(n)->text(), before, SwitchParam(n), on ? 0 : kSwitchOn,
                   on ? kSwitchOn : 0);
}

TPresetPages::PresetState TPresetPages::Snapshot() const
{
    PresetState state;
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
    std::vector<std::unique_ptr<QSignalBlocker>> blocked;
    blocked.push_back(std::make_unique<QSignalBlocker>(m_controls.upper.ComboBoxUpperPreset()));
    blocked.push_back(std::make_unique<QSignalBlocker>(m_controls.lower.ComboBoxLowerPreset()));
    m_controls.upper.ComboBoxUpperPreset()->setCurrentIndex(state.upperPreset);
    m_controls.lower.ComboBoxLowerPreset()->setCurrentIndex(state.lowerPreset);
    if (!live) {
        // The controls only show the tables: what goes to the board is the
        // step's own send.
        for (int n = 0; n < TUpperPage::kDrawbars; ++n)
            blocked.push_back(std::make_unique<QSignalBlocker>(m_controls.upper.TrackBarU(n)));
        for (int n = 0; n < TLowerPage::kDrawbars; ++n)
            blocked.push_back(std::make_unique<QSignalBlocker>(m_controls.lower.TrackBarL(n)));
        for (int n = 0; n < TLowerPage::kPedals; ++n)
            blocked.push_back(std::make_unique<QSignalBlocker>(m_controls.lower.TrackBarB(n)));
        for (int n = 0; n < kSwitchCount; ++n)
            blocked.push_back(std::make_unique<QSignalBlocker>(CheckBox(n)));
        StateToControls();
    }
    blocked.clear();
    if (param >= 0)
        SendLive(param, value);
    if (live)
        StateToControls();
}

bool TPresetPages::Recording() const
{
    return m_undo && m_quiet == 0;
}

void TPresetPages::RecordLive(const QString& text, const PresetState& before, int param,
                              int oldValue, int newValue, bool live, const void* key,
                              bool continued)
{
    const PresetState after = Snapshot();
    auto apply = [this, param, live](const PresetState& state, int value) {
        Restore(state, live, param, value);
    };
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
    if (!clip.error.isEmpty()) {
        m_controls.status.showMessage(clip.error);
        return;
    }
    const bool recording = Recording();
    const PresetState before = Snapshot();
    QComboBox* knob = m_controls.upper.ComboBoxVibKnob();
    const int knobBefore = knob->currentIndex();
    {
        const QuietScope quiet(m_quiet);
        const int preset = SelectedPreset(side);
        const TPresetClip::Entries entries = TPresetClip::entriesFor(clip, side);
        for (auto it = entries.begin(); it != entries.end(); ++it)
            Table(side).setEntry(preset, it.key(), it.value());
        StateToControls();
    }
    // A knob set by code stays silent, but a pasted preset is an edit: the
    // board has to hear the new position like the drawbars and switches,
    // and its undo and redo the position they put back.
    const int knobAfter = knob->currentIndex();
    const bool knobMoved = side == Side::Upper && knobAfter != knobBefore;
    const auto sendKnob = [this, knobMoved](int position) {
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
    TUpperPage* upper = &m_controls.upper;
    TLowerPage* lower = &m_controls.lower;

    record.FPGAversion = m_controls.info.FPGAversion()->text();
    record.ScanCore = m_pages.OrganValueOf(kScanCoreParam);
    record.SaveDF = true;
    record.RestoreOrgan = update->CheckRestoreOrgan()->isChecked();
    record.RestoreMidi = update->CheckRestoreMidi()->isChecked();
    record.RestorePresets = update->CheckRestorePresets()->isChecked();

    TPresetTable& upperTable = Table(Side::Upper);
    const int upperPreset = SelectedPreset(Side::Upper);
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        upperTable.setEntry(upperPreset, n, upper->TrackBarU(n)->value());
    upperTable.setEntry(upperPreset, kUpperVibKnobEntry, upper->ComboBoxVibKnob()->currentIndex());
    qint32 buttons = 0;
    for (int n = 0; n < TUpperPage::kSwitches; ++n) {
        if (upper->CheckBox(n)->isChecked())
            buttons |= 1 << n;
    }
    upperTable.setEntry(upperPreset, kUpperButtonsEntry, buttons);

    TPresetTable& lowerTable = Table(Side::Lower);
    const int lowerPreset = SelectedPreset(Side::Lower);
    for (int n = 0; n < TLowerPage::kDrawbars; ++n)
        lowerTable.setEntry(lowerPreset, n, lower->TrackBarL(n)->value());
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        lowerTable.setEntry(lowerPreset, kLowerPedalEntry + n, lower->TrackBarB(n)->value());
    lowerTable.setEntry(lowerPreset, kLowerButtonsEntry,
                        lower->CheckBox5()->isChecked() ? kVibLowerBit : 0);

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
    m_upperShown = SelectedPreset(Side::Upper);
    m_lowerShown = SelectedPreset(Side::Lower);
    const TZR5Record& record = m_record;
    TUpdateBox* update = &m_controls.update;
    TUpperPage* upper = &m_controls.upper;
    TLowerPage* lower = &m_controls.lower;

    update->CheckRestoreOrgan()->setChecked(record.RestoreOrgan);
    update->CheckRestoreMidi()->setChecked(record.RestoreMidi);
    update->CheckRestorePresets()->setChecked(record.RestorePresets);

    const TPresetTable& upperTable = Table(Side::Upper);
    const int upperPreset = SelectedPreset(Side::Upper);
    for (int n = 0; n < TUpperPage::kDrawbars; ++n)
        upper->TrackBarU(n)->setValue(upperTable.entry(upperPreset, n));
    const qint32 knob = upperTable.entry(upperPreset, kUpperVibKnobEntry);
    upper->ComboBoxVibKnob()->setCurrentIndex(knob >= 0 && knob < kVibKnobPositions ? knob : -1);
    const qint32 upperButtons = upperTable.entry(upperPreset, kUpperButtonsEntry) & 0xFF;
    for (int n = 0; n < TUpperPage::kSwitches; ++n)
        upper->CheckBox(n)->setChecked((upperButtons & (1 << n)) != 0);

    const TPresetTable& lowerTable = Table(Side::Lower);
    const int lowerPreset = SelectedPreset(Side::Lower);
    for (int n = 0; n < TLowerPage::kDrawbars; ++n)
        lower->TrackBarL(n)->setValue(lowerTable.entry(lowerPreset, n));
    for (int n = 0; n < TLowerPage::kPedals; ++n)
        lower->TrackBarB(n)->setValue(lowerTable.entry(lowerPreset, kLowerPedalEntry + n));
    lower->CheckBox5()->setChecked(
        (lowerTable.entry(lowerPreset, kLowerButtonsEntry) & kVibLowerBit) != 0);
    const qint32 jackSplit = lowerTable.entry(lowerPreset, kLowerJackSplitEntry) & 0xFF;
    TTopStrip* strip = &m_controls.strip;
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
    const QuietScope quiet(m_quiet);
    for (int n = 0; n < kSwitchCount; ++n)
        CheckBox(n)->setChecked(false);
    SendLive(kClearParamA, 0);
    SendLive(kClearParamB, 0);
    ShowBoardMarks();
}

TFileResult TPresetPages::LoadUpperPresetFile(const QString& path)
{
    TFileResult result = m_pages.LoadUpperPresetFile(path);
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
        if (path.isEmpty())
            return;
        m_dialogs.OpenChosen(path);
        const PresetState before = Snapshot();
        const QString pathBefore = PresetFilePath(side);
        const TFileResult result =
            side == Side::Upper ? LoadUpperPresetFile(path) : LoadLowerPresetFile(path);
        result.throwIfFailed();
        // Stored only once read: the path is loaded again at the next start,
        // and a file that was refused must not become the page then.
        PresetFilePath(side) = path;
        if (Recording())
            RecordImport(side, before, pathBefore);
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
    const PresetState after = Snapshot();
    // As the change itself did, the controls follow the table and send what
    // moves.
    m_undo->push(new TTableUndoStep(
        text,
        [=, this] {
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

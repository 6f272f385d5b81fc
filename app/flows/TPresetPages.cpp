#include "TPresetPages.h"

#include "OperationHost.h"
#include "TBoardInfoBox.h"
#include "TDecimal.h"
#include "TFactoryPage.h"
#include "TFileDialogs.h"
#include "TLowerPage.h"
#include "TMainMenu.h"
#include "TPageModel.h"
#include "TPresetClip.h"
#include "TPresetFile.h"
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
#include <QSlider>
#include <QStatusBar>

namespace {

constexpr int kScanCoreParam = TBoardCommand::kScanCoreParam;
constexpr int kSwitchOn = 255;
constexpr int kVibKnobPositions = 6;

const QString kImportFilter = QStringLiteral("Import CSV (zr*.csv)");
const QString kExportFilter = QStringLiteral("Export Data (*.csv)");
const QString kPresetSuffix = QStringLiteral("csv");

} // namespace

TPresetPages::TPresetPages(const Controls& controls, TZr5Com& com, TZR5Record& record,
                           TPageModel& pages, OperationHost& host, Prompter& prompter,
                           TFileDialogs& dialogs, TNamedGuard guard, QObject* parent)
    : QObject(parent), m_controls(controls), m_com(com), m_record(record), m_pages(pages),
      m_host(host), m_prompter(prompter), m_dialogs(dialogs), m_guard(std::move(guard))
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
    Table(side).setEntry(SelectedPreset(side), entry, position);
    SendLive(param, position);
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
    Table(Side::Upper).setEntry(SelectedPreset(Side::Upper), kUpperVibKnobEntry, index);
    SendLive(kVibKnobParam, index);
}

void TPresetPages::ComboBoxUpperPresetChange()
{
    SendLive(kUpperPresetParam, SelectedPreset(Side::Upper));
    StateToControls();
}

void TPresetPages::ComboBoxLowerPresetChange()
{
    SendLive(kLowerPresetParam, SelectedPreset(Side::Lower));
    StateToControls();
}

void TPresetPages::CheckBoxClick(int n)
{
    ControlsToState();
    SendLive(SwitchParam(n), CheckBox(n)->isChecked() ? kSwitchOn : 0);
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
    const int preset = SelectedPreset(side);
    const TPresetClip::Entries entries = TPresetClip::entriesFor(clip, side);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        Table(side).setEntry(preset, it.key(), it.value());
    QComboBox* knob = m_controls.upper.ComboBoxVibKnob();
    const int knobBefore = knob->currentIndex();
    StateToControls();
    // A knob set by code stays silent, but a pasted preset is an edit: the
    // board has to hear the new position like the drawbars and switches.
    if (side == Side::Upper && knob->currentIndex() != knobBefore && knob->currentIndex() >= 0)
        SendLive(kVibKnobParam, knob->currentIndex());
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

    record.Device = TDecimal::parse(m_controls.factory.EditFTDIdevice()->text()).value_or(-1);
}

// Each slider and switch box set here may run its own operation (see the
// class comment); a switch's operation captures the whole state again, which
// is why a buttons entry is read only once, before its first box changes.
void TPresetPages::StateToControls()
{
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
    TFactoryPage* factory = &m_controls.factory;
    info->EditUserName()->setText(record.Owner);
    info->FPGAversion()->setText(record.FPGAversion);
    // QString::number always writes "." whatever the system's locale says.
    info->EditFirmwareVersion()->setText(
        QString::number(record.FirmwareVersion, 'g', QLocale::FloatingPointShortest));
    info->EditSerialNumber()->setText(QString::number(record.SerialNumber));
    factory->EditFTDIdevice()->setText(QString::number(record.Device));
    factory->ShowComPort(record.ComPort);
}

void TPresetPages::ClearSwitches()
{
    for (int n = 0; n < kSwitchCount; ++n)
        CheckBox(n)->setChecked(false);
    SendLive(kClearParamA, 0);
    SendLive(kClearParamB, 0);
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
        const TFileResult result =
            side == Side::Upper ? LoadUpperPresetFile(path) : LoadLowerPresetFile(path);
        result.throwIfFailed();
        // Stored only once read: the path is loaded again at the next start,
        // and a file that was refused must not become the page then.
        PresetFilePath(side) = path;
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

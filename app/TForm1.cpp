#include "TForm1.h"

#include "TAboutBox.h"
#include "TAdvancedPage.h"
#include "TAvrUpdate.h"
#include "TAvrUpdateView.h"
#include "TBackupSet.h"
#include "TBeepSound.h"
#include "TBlockTransfer.h"
#include "TBoardInfoBox.h"
#include "TClickPanel.h"
#include "TClipboardActions.h"
#include "TConnection.h"
#include "TConnectionView.h"
#include "TConsole.h"
#include "TConsoleBox.h"
#include "TDataFlashUploads.h"
#include "TDialogPrompter.h"
#include "TDspUpdate.h"
#include "TFactoryPage.h"
#include "TFileBuffer.h"
#include "TFinalizeBox.h"
#include "TFpgaUpdate.h"
#include "THandlerGuard.h"
#include "TIdentification.h"
#include "TLiveSend.h"
#include "TLowerPage.h"
#include "TMainMenu.h"
#include "TMaintenance.h"
#include "TMaintenanceView.h"
#include "TMidiCCPage.h"
#include "TMidiMonitor.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TPageFiles.h"
#include "TPageReadSend.h"
#include "TPresetPages.h"
#include "TProduction.h"
#include "TProductionView.h"
#include "TProgressBox.h"
#include "TRotaryPage.h"
#include "TSession.h"
#include "TSettingsStore.h"
#include "TSnapshots.h"
#include "TSnapshotsDialog.h"
#include "TStringGrid.h"
#include "TToolLocator.h"
#include "TTopStrip.h"
#include "TUpdateBox.h"
#include "TUpperPage.h"
#include "TValueEditors.h"
#include "TWindowSettings.h"
#include "TZr5Com.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

TForm1::TForm1(TSession& session, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_link(session.Link()),
      m_record(session.ZR5Record()), m_pages(session.Pages()),
      m_operationGuard(session.OperationGuard()), m_boardState(session.BoardState()),
      m_fileDialogs(session.DocumentsPath()), m_connectAtStart(session.Environment().connectAtStart)
{
    const TAppEnvironment& environment = session.Environment();
    if (environment.prompter) {
        m_prompter = environment.prompter;
    } else {
        m_ownPrompter = std::make_unique<TDialogPrompter>(this);
        m_prompter = m_ownPrompter.get();
    }
    if (environment.sound) {
        m_sound = environment.sound;
    } else {
        m_ownSound = std::make_unique<TBeepSound>();
        m_sound = m_ownSound.get();
    }
    m_operationGuard.SetRefusedHandler([this](const QString&, const QString& running) {
        m_statusBar->showMessage(
            QStringLiteral("%1 is running - wait for its end or press Cancel Process").arg(running),
            5000);
    });
    m_operationGuard.SetReleasedHandler([this] {
        if (m_closePending)
            QTimer::singleShot(0, this, &QWidget::close);
    });
    BuildWindow();
    BuildConnection();
    BuildPresetPages();
    BuildUndo();
    BuildBoardCommands();
    BuildPageReadSend();
    BuildMaintenance();
    BuildUploads();
    BuildPageFiles();
    BuildProduction();
    BuildLatePages();
    BuildSnapshots();
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
    // The controls outlive the members they edit: a cell editor that closes
    // while the window comes apart must find nothing to write or send to.
    m_pageArea->Bind(nullptr, nullptr);
    m_pageArea->ShowBoardImage(nullptr, nullptr);
    m_presetPages->SetBoardImage(nullptr);
    // The command layer reports to the console and the guard to the status
    // line, which go with the window; the session outlives it.
    m_operationGuard.SetRefusedHandler({});
    m_operationGuard.SetReleasedHandler({});
    m_session.DetachHost();
}

void TForm1::SetDialogs(AboutBoxSource aboutBox, DeviceSelectBoxSource deviceSelectBox)
{
    m_aboutBox = std::move(aboutBox);
    m_deviceSelectBox = std::move(deviceSelectBox);
}

const QString& TForm1::AppPath() const
{
    return m_session.AppPath();
}

void TForm1::BuildWindow()
{
    setObjectName("Form1");
    setWindowTitle("ZR5.4 Remote");
    QFont base("Arial");
    base.setPixelSize(12);
    setFont(base);

    m_mainMenu = new TMainMenu(this);
    setMenuBar(m_mainMenu);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName("StatusBar");
    m_statusBar->setSizeGripEnabled(false);
    setStatusBar(m_statusBar);

    auto* central = new QWidget(this);
    central->setObjectName("ClientArea");
    m_topStrip = new TTopStrip(central);
    m_pageArea = new TPageArea(central);
    // The pages take the room a wider window gives: longer names and
    // comments show without scrolling.
    m_pageArea->setMinimumWidth(kLeftWidth);
    m_boardInfo = new TBoardInfoBox(central);
    m_progressBox = new TProgressBox(central);
    m_updateBox = new TUpdateBox(central);
    m_consoleBox = new TConsoleBox(central);
    m_finalizeBox = new TFinalizeBox(central);

    auto* right = new QVBoxLayout;
    right->addWidget(m_boardInfo);
    right->addWidget(m_progressBox);
    right->addWidget(m_updateBox);
    right->addWidget(m_consoleBox, 1);
    right->addWidget(m_finalizeBox);
    auto* halves = new QHBoxLayout;
    halves->addWidget(m_pageArea, 3);
    halves->addLayout(right, 2);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(m_topStrip);
    layout->addLayout(halves, 1);
    setCentralWidget(central);

    setMinimumWidth(kWidth);
    setMinimumHeight(kMinHeight);
    resize(kWidth, kMinHeight);

    m_console = std::make_unique<TConsole>(*m_consoleBox, *m_progressBox);
    m_progressBox->SetHost(m_console.get());
    m_session.AttachHost(*m_console);
    m_com = &m_session.Com();
    m_pageArea->Bind(&m_pages, m_com);
    m_pageArea->ShowBoardImage(&m_session.BoardImage(), &m_pages);

    m_clipboard = new TClipboardActions(m_mainMenu->EditCut1(), m_mainMenu->EditCopy1(),
                                        m_mainMenu->EditPaste1(), this);
    connect(m_mainMenu->FileExit1(), &QAction::triggered, this, &TForm1::FileExit1Execute);
    connect(m_mainMenu->SaveLog1(), &QAction::triggered, this, &TForm1::SaveLog1Execute);
    connect(m_mainMenu->HelpAbout1(), &QAction::triggered, this, &TForm1::HelpAbout1Execute);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName("Timer1");
    m_timer1->setInterval(10);
    connect(m_timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

void TForm1::BuildPresetPages()
{
    const TPresetPages::Controls controls{*m_connectionView, *m_topStrip, *m_updateBox,
                                          *m_boardInfo,      *m_mainMenu, *m_statusBar};
    m_presetPages = new TPresetPages(controls, *m_com, m_record, m_pages, *m_console, *m_prompter,
                                     m_fileDialogs, NamedGuard(), this);
    connect(m_presetPages, &TPresetPages::PresetsChanged, m_pageArea,
            &TPageArea::CountBoardDifferences);
    m_presetPages->SetBoardImage(&m_session.BoardImage());
}

// The order matters: later steps read what earlier ones set (the settings
// decide the table paths, the state procedure runs before the tables exist,
// the column widths are set before a file can bring its own columns).
void TForm1::FormCreate()
{
    SetDefaultSettings();
    // Without reset, so that imported page files and the restore options
    // carry over between runs of the same version; another version resets
    // them after its warning box.
    LoadSettings(false);
    m_console->SetCancelFlag(0);

    m_console->ClearConsole();
    m_console->ConsoleLine(QStringLiteral("Welcome to ZR5 Remote!"));
    // A missing organ table means the stored paths are stale.
    if (!QFileInfo(m_record.OrganParamFile).isFile()) {
        m_console->ConsoleLine(
            QStringLiteral("##### Error: Files not found - Resetting File Info"));
        // The record holds the stored paths, which the reset would write back.
        TSettingsStore::SetDefaultPageFiles(m_record, m_session.AppPath());
        LoadSettings(true);
    }
    for (const QString& gone :
         TSettingsStore::ReplaceMissingPageFiles(m_record, m_session.AppPath()))
        ReportMissingFile(gone);
    // Found by the loads above, before the console was cleared.
    ShowSettingsNotSaved();

    m_console->FlashBusyLed();
    SizeFileBuffer();
    m_midiPollCountdown = 10;
    ShowDisconnectedState();

    TStringGrid* organ = m_pageArea->OrganPage()->StringGrid1();
    organ->SetColWidth(1, 200);
    organ->SetColWidth(2, 162);
    organ->SetColWidth(3, 80);
    organ->SetColWidth(4, 36);

    m_record.ScanCore = 0;
    StateToControls();
    LoadPageTables();
    m_pageArea->PageControl1()->setCurrentIndex(TPageArea::OrganTab);

    // The side tables and the tool are reported in this order when missing.
    LoadButtonTable();
    LoadMenuTable();
    FindProgrammingTool();

    // Set up what the first page shows; the MIDI CC page shows its hint
    // when it is built.
    PageControl1Change();

    // The lamp and the cancel flag go through the console; a board and the
    // MIDI tab through the board state and the tabs.
    m_console->SetTickNeeded([this] { WakeTimer1(); });
    connect(m_progressBox->BtnCancel(), &QPushButton::clicked, this, &TForm1::WakeTimer1);
    connect(&m_boardState, &TBoardState::Changed, this, &TForm1::WakeTimer1);
    connect(m_pageArea->PageControl1(), &QTabWidget::currentChanged, this, &TForm1::WakeTimer1);
    m_timer1->start();
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_timer1->stop();
    m_console->SetCancelFlag(1);
    ControlsToState();
    m_console->SetProgress(0);
    SaveSettings();
    m_connection->Shutdown();
}

void TForm1::BuildConnection()
{
    m_connectionView = std::make_unique<TConnectionView>(
        *m_pageArea, [this] { return DeviceSelectBox(); },
        TConnectionView::BoardSteps{[this] { ReadBoardInfo(); }, [this] { ShowBoardInfo(); },
                                    [this] { ReadAllClick(); }},
        m_record, m_session.Environment().chooseDevice);
    m_connection = std::make_unique<TConnection>(*m_com, m_record, *m_console, *m_prompter,
                                                 *m_sound, m_boardState, *m_connectionView);
    m_operationGuard.SetState(&m_boardState);
    connect(&m_boardState, &TBoardState::Changed, this, &TForm1::ShowBoardState);
    connect(&m_boardState, &TBoardState::Shown, this, &TForm1::BoardStateShown);
    m_updateBox->SetBoardState(&m_boardState);
    // The device dialog and the connect flow open the port: never while
    // another operation (the programming tool above all) uses it.
    m_topStrip->SetConnection(m_connection.get(), [this](const std::function<void()>& body) {
        return Guarded(QStringLiteral("Device"), body);
    });
    connect(m_mainMenu->Connect1(), &QAction::triggered, m_topStrip, &TTopStrip::BtnRescanClick);
    connect(m_mainMenu->Disconnect1(), &QAction::triggered, m_topStrip, &TTopStrip::BtnCloseClick);
}

void TForm1::ConnectWithoutDialog()
{
    m_connectionView->SetChooseAutomatically(true);
    m_topStrip->BtnRescanClick();
    m_connectionView->SetChooseAutomatically(false);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_connectAtStart) {
        m_connectAtStart = false;
        // Queued, so that the window is on the screen while the board is asked.
        QTimer::singleShot(0, this, &TForm1::ConnectWithoutDialog);
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The running operation lives further down the stack, inside one of its
    // waits: closing the device under it could cut a write enable off from
    // its write. It is cancelled instead and the window closes when it has
    // stopped.
    if (!m_destroyed && (m_operationGuard.Busy() || m_com->LineHeld())) {
        m_console->SetCancelFlag(1);
        m_console->SetProgress(0);
        m_closePending = true;
        // A single write outside any operation releases the line by itself.
        if (!m_operationGuard.Busy())
            QTimer::singleShot(10, this, &QWidget::close);
        event->ignore();
        return;
    }
    FormDestroy();
    event->accept();
}

TNamedGuard TForm1::NamedGuard()
{
    return [this](const QString& operation, const std::function<void()>& body) {
        return Guarded(operation, body);
    };
}

bool TForm1::Guarded(const std::function<void()>& body)
{
    return Guarded(QString(), body);
}

bool TForm1::Guarded(const QString& operation, const std::function<void()>& body)
{
    const TOperationGuard::Scope scope(m_operationGuard, operation);
    if (!scope)
        return false;
    return THandlerGuard::Run(*m_prompter, body);
}

void TForm1::ReportMissingFile(const QString& name)
{
    m_console->ConsoleLine(QStringLiteral("##### Error: Missing file ") + name);
}

void TForm1::SetDefaultSettings()
{
    TWindowSettings window;
    TSettingsStore::SetDefaultSettings(m_record, window, m_session.DataPath());
    ShowWindowSettings(window);
    m_connectionView->ShowDevice(m_record.Device);
    m_connectionView->ShowComPort(m_record.ComPort);
}

TWindowSettings TForm1::WindowSettings() const
{
    TWindowSettings window;
    window.top = y();
    window.left = x();
    window.diamexComPort = m_productionView->IspPort();
    window.firmwareType = m_productionView->FirmwareType();
    window.debugMessages = m_console->Verbose();
    return window;
}

void TForm1::ShowWindowSettings(const TWindowSettings& window)
{
    // A position stored under another monitor layout may lie off every
    // screen; the window then opens (and is saved) where it can be seen.
    QList<QRect> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            screens.append(screen->availableGeometry());
    }
    move(TWindowSettings::OnScreen(QPoint(window.left, window.top), size(), screens));
    m_productionView->SetIspPort(window.diamexComPort);
    // An index the list does not hold selects nothing, as it would in the list.
    const bool listed =
        window.firmwareType >= 0 && window.firmwareType < TFactoryPage::FirmwareTypes().size();
    m_productionView->SetFirmwareType(listed ? window.firmwareType : -1);
    m_console->SetVerbose(window.debugMessages);
    if (m_pageArea->PageBuilt(TPageArea::FactoryTab))
        ShowProductionChoice(*m_pageArea->FactoryPage());
    if (m_pageArea->PageBuilt(TPageArea::AdvancedTab))
        m_pageArea->AdvancedPage()->CheckVerbose()->setChecked(window.debugMessages);
}

void TForm1::ShowProductionChoice(TFactoryPage& factory)
{
    factory.EditDiamex()->setText(m_productionView->IspPort());
    // Also when the text was there already: the production controls follow
    // the port whatever the box showed before.
    factory.EditDiamexChange();
    factory.dd_FirmwareType()->setCurrentIndex(m_productionView->FirmwareType());
}

std::unique_ptr<QSettings> TForm1::OpenSettings() const
{
    const TAppEnvironment& environment = m_session.Environment();
    if (!environment.settingsFile.isEmpty())
        return std::make_unique<QSettings>(environment.settingsFile, QSettings::IniFormat);
    if (environment.userSettings)
        return std::make_unique<QSettings>(QStringLiteral("Brackwell"),
                                           QStringLiteral("ZR5remote"));
    return nullptr;
}

void TForm1::RestFileInfoBtnClick()
{
    SetDefaultSettings();
    m_console->ConsoleLine(QStringLiteral("Reset import file info..."));
    LoadSettings(true);
    ShowSettingsNotSaved();
    LoadPageTables();
    m_record.Owner = QStringLiteral("Brackwell");
}

void TForm1::BuildBoardCommands()
{
    m_identification =
        std::make_unique<TIdentification>(*m_com, m_record, *m_console, *m_prompter, m_boardState);
    // Each organ value read goes into the page model, and the in-grid
    // editors show it.
    m_identification->SetLinkLostHandler([this] { m_connection->LinkLost(); });
    m_identification->SetOrganValueSink([this](int number, int value) {
        // Identification reads these from the board: they are its values.
        m_session.BoardImage().Confirm(number, value);
        m_pageArea->OrganPage()->SetOrganValueOf(number, value, m_console.get());
        m_pageArea->ValueEditors()->StringGrid1TopLeftChanged();
    });
    m_boardInfo->ShowRecord(&m_record, &m_boardState);

    // Like the button, and only while it can be pressed: it follows the
    // shown connection.
    connect(m_mainMenu->RefreshInfo1(), &QAction::triggered, this, [this] {
        if (m_boardState.ShownConnected())
            Guarded(QStringLiteral("Refresh ZR5 Info"), [this] { BtnRefreshClick(); });
    });
}

void TForm1::BuildPageReadSend()
{
    m_pageReadSend = std::make_unique<TPageReadSend>(
        *m_pageArea, *m_mainMenu, *m_presetPages, *m_com, m_pages, *m_console, m_operationGuard,
        NamedGuard(), [this] { m_connection->LinkLost(); });
    m_pageReadSend->SetBoardImage(&m_session.BoardImage());
    m_pageReadSend->SetFiles(m_prompter, &m_fileDialogs);
}

void TForm1::BuildUploads()
{
    m_fileBuffer = std::make_unique<TFileBuffer>();
    m_blockTransfer =
        std::make_unique<TBlockTransfer>(*m_com, *m_console, *m_prompter, *m_fileBuffer);
    // A cable pulled in the middle of an image ends it with the usual
    // no-response procedure.
    m_blockTransfer->SetLinkLostHandler([this] { m_connection->LinkLost(); });
    m_uploads = std::make_unique<TDataFlashUploads>(*m_blockTransfer, *m_com, *m_console,
                                                    *m_prompter, m_fileDialogs.UpdateDialog());
    m_fpgaUpdate = std::make_unique<TFpgaUpdate>(*m_blockTransfer, *m_uploads, *m_identification,
                                                 *m_com, m_record, *m_console, *m_prompter,
                                                 m_fileDialogs.UpdateDialog());
    m_dspUpdate = std::make_unique<TDspUpdate>(*m_blockTransfer, *m_com, *m_console, *m_prompter,
                                               *m_sound, m_fileDialogs.UpdateDialog());

    m_updateBox->SetFpgaUpdate(m_fpgaUpdate.get(), [this](const std::function<void()>& body) {
        return Guarded(QStringLiteral("Update FPGA"), body);
    });
    // Like the button, and only while it can be pressed.
    connect(m_mainMenu->UpdateFPGAandScanCores1(), &QAction::triggered, this, [this] {
        if (m_updateBox->UpdateFPGA()->isEnabled())
            m_updateBox->UpdateFPGAClick();
    });
}

void TForm1::BuildMaintenance()
{
    m_maintenanceView =
        std::make_unique<TMaintenanceView>([this] { ClearSwitches(); }, m_session.BoardImage());
    m_maintenance = std::make_unique<TMaintenance>(*m_com, m_record, *m_console, *m_identification,
                                                   *m_maintenanceView);
    m_avrUpdateView = std::make_unique<TAvrUpdateView>(
        *this, *m_pageArea, [this] { StateToControls(); }, [this] { ControlsToState(); });
    m_avrUpdate = std::make_unique<TAvrUpdate>(*m_com, m_record, *m_console, *m_prompter, *m_sound,
                                               *m_connection, *m_identification, m_pages,
                                               *m_avrUpdateView, m_fileDialogs.UpdateDialog());
    m_avrUpdate->SetBackupFolder(m_session.Environment().backupDir);
    m_avrUpdate->SetBoardImage(&m_session.BoardImage());

    // The tool found at start is known only once the window is filled.
    m_updateBox->SetAvrUpdate(m_avrUpdate.get(), [this](const std::function<void()>& body) {
        m_avrUpdate->SetToolPaths(m_session.AppPath() +
                                      TToolLocator::ProgramFileName(QStringLiteral("avrdude")),
                                  m_avrdudePath);
        return Guarded(QStringLiteral("Update FW"), body);
    });
    connect(m_mainMenu->ResetZR51(), &QAction::triggered, this, [this] {
        Guarded(QStringLiteral("Reset ZR5"), [this] { m_maintenance->BtnResetClick(); });
    });
    // Like the button, and only while it can be pressed.
    connect(m_mainMenu->UpdateAVRFirmware1(), &QAction::triggered, this, [this] {
        if (m_updateBox->UpdateAVR()->isEnabled())
            m_updateBox->UpdateAVRClick();
    });
    connect(m_mainMenu->RestoreFromBackup1(), &QAction::triggered, this,
            [this] { Guarded([this] { m_avrUpdate->RestoreFromBackupClick(); }); });

    // The record follows the restore boxes as they are clicked, so that the
    // preset pages shown again in the middle of an update cannot reset them
    // to an older choice.
    TUpdateBox* update = m_updateBox;
    connect(update->CheckRestoreOrgan(), &QCheckBox::toggled, this,
            [this](bool on) { m_record.RestoreOrgan = on; });
    connect(update->CheckRestoreMidi(), &QCheckBox::toggled, this,
            [this](bool on) { m_record.RestoreMidi = on; });
    connect(update->CheckRestorePresets(), &QCheckBox::toggled, this,
            [this](bool on) { m_record.RestorePresets = on; });
}

void TForm1::BuildProduction()
{
    m_productionView = std::make_unique<TProductionView>(
        TProductionView::Window{*m_console, *m_consoleBox, AppPath(),
                                [this] { return m_avrdudePath; }, [this] { ShowConnectedState(); }},
        *m_com, *m_prompter, *m_connection, *m_identification, *m_fpgaUpdate, *m_dspUpdate,
        *m_maintenance);
    m_production = std::make_unique<TProduction>(
        *m_com, m_record, m_pages, *m_console, *m_prompter, *m_sound, *m_productionView,
        m_productionView->Tool(), m_productionView->Board(), m_productionView->ToolProgramPath(),
        m_operationGuard);
    // Each run appends its board's line and keeps its tool output apart.
    m_production->SetLog(&m_productionView->Log(), QSysInfo::machineHostName());
    m_finalizeBox->SetProduction(m_production.get(), ProductionGuard());
}

TGuard TForm1::ProductionGuard()
{
    // The production commands take the operation guard themselves.
    return
        [this](const std::function<void()>& body) { return THandlerGuard::Run(*m_prompter, body); };
}

void TForm1::BuildLatePages()
{
    const TGuard maintenance = [this](const std::function<void()>& body) {
        return Guarded(QStringLiteral("Maintenance"), body);
    };
    m_pageArea->SetUpperSetUp([this](TUpperPage& upper) { m_presetPages->AttachUpperPage(upper); });
    m_pageArea->SetLowerSetUp([this](TLowerPage& lower) { m_presetPages->AttachLowerPage(lower); });
    m_pageArea->SetAdvancedSetUp([this, maintenance](TAdvancedPage& advanced) {
        advanced.SetBoardState(&m_boardState);
        advanced.SetUploads(m_uploads.get(), m_dspUpdate.get(),
                            [this](const std::function<void()>& body) {
                                return Guarded(QStringLiteral("Upload"), body);
                            });
        advanced.SetMaintenance(m_maintenance.get(), maintenance);
        const auto guarded = [this](const QString& name, void (TForm1::*handler)()) {
            return
                [this, name, handler] { Guarded(name, [this, handler] { (this->*handler)(); }); };
        };
        connect(advanced.BtnRefresh(), &QPushButton::clicked, this,
                guarded(QStringLiteral("Refresh ZR5 Info"), &TForm1::BtnRefreshClick));
        connect(advanced.RestFileInfoBtn(), &QPushButton::clicked, this,
                guarded(QStringLiteral("Reset File Info"), &TForm1::RestFileInfoBtnClick));
        advanced.CheckVerbose()->setChecked(m_console->Verbose());
        connect(advanced.CheckVerbose(), &QCheckBox::toggled, this,
                [this](bool on) { m_console->SetVerbose(on); });
    });
    m_pageArea->SetFactorySetUp([this, maintenance](TFactoryPage& factory) {
        factory.SetMaintenance(m_maintenance.get(), maintenance);
        factory.SetProduction(m_production.get(), ProductionGuard());
        m_connectionView->AttachFactoryPage(factory);
        ShowProductionChoice(factory);
        connect(factory.EditDiamex(), &QLineEdit::textChanged, this,
                [this](const QString& port) { m_productionView->SetIspPort(port); });
        connect(factory.dd_FirmwareType(), &QComboBox::currentIndexChanged, this,
                [this](int index) { m_productionView->SetFirmwareType(index); });
    });
}

void TForm1::BuildSnapshots()
{
    connect(m_mainMenu->SaveSnapshot1(), &QAction::triggered, this, [this] {
        Guarded(QStringLiteral("Save Snapshot"), [this] { Snapshots()->SaveSnapshotClick(); });
    });
    connect(m_mainMenu->Snapshots1(), &QAction::triggered, this, [this] {
        Guarded(QStringLiteral("Snapshots"), [this] { Snapshots()->SnapshotsClick(); });
    });
}

TSnapshots* TForm1::Snapshots()
{
    // Its dialog opens only from the File menu: no start pays for it.
    if (!m_snapshots) {
        m_snapshotsDialog = new TSnapshotsDialog(this);
        m_snapshots = std::make_unique<TSnapshots>(
            *m_com, m_pages, *m_console, *m_snapshotsDialog,
            TBackupSet::RootFolder(m_session.Environment().backupDir),
            [this] {
                // A value still being typed meets its check before it is kept.
                m_pageArea->FinishEditing();
                ControlsToState();
            },
            [this](TPageModel::Pages) {
                m_pageArea->ShowPageTables();
                StateToControls();
                // The pages now hold the restored set: no earlier step applies.
                m_undoStack->clear();
            });
        m_snapshots->SetBoardImage(&m_session.BoardImage());
    }
    return m_snapshots.get();
}

void TForm1::BtnRefreshClick()
{
    m_console->SetCancelFlag(0);
    m_console->ClearConsole();
    ReadBoardInfo();
    // A cable found gone has been reported; nothing was read to show.
    if (!m_link.Connected())
        return;
    ShowBoardInfo();
    m_console->ReportDone();
}

void TForm1::ReadBoardInfo()
{
    m_identification->ReadBoardInfo();
}

void TForm1::ShowBoardInfo()
{
    m_identification->ShowBoardInfo();
}

void TForm1::ReadAllClick()
{
    m_pageReadSend->ReadAllClick();
}

void TForm1::SendAllClick()
{
    m_pageReadSend->SendAllClick();
}

void TForm1::ChooseTab(int tab)
{
    m_pageArea->PageControl1()->setCurrentIndex(tab);
    Guarded([this] { PageControl1Change(); });
}

void TForm1::ShowConnectedState()
{
    m_connection->ShowConnectedState();
}

void TForm1::ShowDisconnectedState()
{
    m_connection->ShowDisconnectedState();
}

void TForm1::ShowBoardState()
{
    const bool connected = m_boardState.ShownConnected();
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_pageArea->ReadAll(), m_pageArea->SendAll(), m_pageArea->SendChanged(),
             m_finalizeBox->BtnWriteBasics()})
        control->setEnabled(connected);
    m_mainMenu->Actions1()->setEnabled(connected);
    m_mainMenu->HoldUndoRedo(m_operationGuard.Busy());
    m_topStrip->BtnClose()->setVisible(m_boardState.LinkOpen());
    m_topStrip->BtnRescan()->setVisible(!m_boardState.LinkOpen());
    m_topStrip->BtnRescan()->setEnabled(!connected);
    m_topStrip->DeviceView()->setText(m_boardState.DeviceText());
}

void TForm1::BoardStateShown(bool connected)
{
    if (!connected) {
        m_pageArea->ScrollBar1()->hide();
        m_pageArea->Panel1()->hide();
        m_pageArea->ComboBox1()->hide();
    }
    ClearSwitches();
}

void TForm1::ClearSwitches()
{
    m_presetPages->ClearSwitches();
}

void TForm1::ControlsToState()
{
    m_presetPages->ControlsToState();
}

void TForm1::StateToControls()
{
    m_presetPages->StateToControls();
}

void TForm1::Timer1Timer()
{
    const int busy = m_progressBox->BusyLedCountdown();
    if (busy != 0)
        m_progressBox->SetBusyLedCountdown(busy - 1);
    else
        m_console->SetBusyLed(false);

    if (m_midiPollCountdown != 0) {
        --m_midiPollCountdown;
    } else {
        m_midiPollCountdown = 10;
        MidiMonitorPoll();
    }

    if (m_console->CancelFlag() == 1)
        m_console->SetProgress(0);

    // An idle window need not wake a hundred times a second. Only a timer
    // that runs rests: one stopped from outside is being stepped by hand.
    if (m_timer1->isActive() && !Timer1HasWork()) {
        m_timer1->stop();
        m_timer1Resting = true;
    }
}

bool TForm1::Timer1HasWork() const
{
    // Until the tick that darkens it, the lamp is counted down; the design
    // colour too is darkened by a tick.
    if (m_progressBox->BusyLedCountdown() != 0 ||
        m_progressBox->BusyLedColor() != TProgressBox::kLedOff)
        return true;
    if (m_console->CancelFlag() == 1)
        return true;
    // The monitor's own conditions (firmware above all) are checked at the
    // poll: a board on the MIDI tab keeps the poll on its grid.
    return m_link.Connected() && m_pageArea->PageControl1()->currentIndex() == TPageArea::MidiCCTab;
}

void TForm1::WakeTimer1()
{
    if (!m_timer1Resting || m_destroyed)
        return;
    m_timer1Resting = false;
    m_timer1->start();
}

void TForm1::SaveLog1Execute()
{
    // Only reads the console, so it is allowed while an operation runs.
    Guarded([&] {
        Prompter::FileRequest dialog;
        dialog.title = QStringLiteral("ZR5 Save Log");
        dialog.initialDir = m_fileDialogs.SaveRequest().initialDir;
        dialog.filters = {QStringLiteral("Log files (*.log)"), QStringLiteral("Text files (*.txt)"),
                          QStringLiteral("All files (*)")};
        dialog.defaultSuffix = QStringLiteral("log");
        dialog.fileName = QStringLiteral("zr5remote.log");
        const QString path = m_prompter->SaveFileName(dialog);
        if (path.isEmpty())
            return;
        m_consoleBox->SaveTo(path).throwIfFailed();
    });
}

void TForm1::FileExit1Execute()
{
    m_console->SetCancelFlag(1);
    m_console->SetProgress(0);
    close();
}

void TForm1::HelpAbout1Execute()
{
    TAboutBox* about = m_aboutBox ? m_aboutBox() : nullptr;
    if (!about)
        return;
    about->Version()->setText(TAboutBox::kVersionText);
    about->exec();
}

void TForm1::LoadPageTables()
{
    const TPageFilePaths paths{m_record.OrganParamFile, m_record.LeslieParamFile,
                               m_record.MidiCCFile, m_record.UpperPresetFile,
                               m_record.LowerPresetFile};
    m_pages.LoadPageTables(paths, *m_console,
                           [this](TPageModel::Page page) { ShowLoadedPage(page); });
    m_pageArea->ShowPageTables();
    // The pages now hold the files' values: no earlier step can be undone.
    if (m_undoStack)
        m_undoStack->clear();
}

void TForm1::ShowLoadedPage(TPageModel::Page page)
{
    // A preset file is shown before the next one is read, as its own load
    // from the preset pages would show it.
    if (page == TPageModel::UpperPage || page == TPageModel::LowerPage)
        StateToControls();
}

void TForm1::LoadButtonTable()
{
    m_pages.LoadButtonTable(m_session.DataPath(), *m_console);
    m_pageArea->ShowMidiTargets();
}

void TForm1::LoadMenuTable()
{
    m_pages.LoadMenuTable(m_session.DataPath(), *m_console);
}

void TForm1::FindProgrammingTool()
{
    const QString name = TToolLocator::ProgramFileName(QStringLiteral("avrdude"));
    m_avrdudePath =
        TToolLocator::Find(name, m_session.AppPath(), m_session.Environment().toolSearchPath);
    if (m_avrdudePath.isEmpty())
        ReportMissingFile(name);
}

// Hooks, each at its place in start-up, the timer step or shut-down: the
// settings store, the file buffer of the block transfer, the page tables
// and side tables, the page change and the MIDI CC page with
// its monitor fill them.

void TForm1::LoadSettings(bool reset)
{
    const std::unique_ptr<QSettings> settings = OpenSettings();
    if (settings) {
        TWindowSettings window = WindowSettings();
        if (!TSettingsStore(*settings).LoadSettings(reset, m_record, window, m_prompter))
            m_settingsNotSaved = TSettingsStore::NotSavedLine(*settings);
        ShowWindowSettings(window);
    }
    m_connectionView->ShowDevice(m_record.Device);
    m_connectionView->ShowComPort(m_record.ComPort);
}

void TForm1::SaveSettings()
{
    const std::unique_ptr<QSettings> settings = OpenSettings();
    if (!settings || TSettingsStore(*settings).SaveSettings(m_record, WindowSettings()))
        return;
    m_settingsNotSaved = TSettingsStore::NotSavedLine(*settings);
    // The console closes with the window, and the shut-down asks nothing:
    // the user who started the program from a terminal still reads it.
    QTextStream(stderr) << m_settingsNotSaved << Qt::endl;
    ShowSettingsNotSaved();
}

void TForm1::ShowSettingsNotSaved()
{
    if (m_settingsNotSaved.isEmpty() || m_settingsNotSavedShown)
        return;
    m_settingsNotSavedShown = true;
    m_console->ConsoleLine(m_settingsNotSaved);
}

void TForm1::SizeFileBuffer()
{
    // The buffer keeps its 4 MiB for the whole run; an image shorter than the
    // one before leaves the older bytes behind it, zero after start-up. A new
    // buffer is zero already, and filling it again would only make the system
    // map all of its pages at start-up.
    Q_ASSERT(m_fileBuffer && m_fileBuffer->size() == TFileBuffer::kSize);
}

void TForm1::PageControl1Change()
{
    m_pageReadSend->PageControl1Change();
}

void TForm1::BuildUndo()
{
    m_undoStack = new QUndoStack(this);
    m_pageArea->SetUndoStack(m_undoStack);
    m_presetPages->SetUndoStack(m_undoStack);
    m_mainMenu->AddUndoRedo(
        m_undoStack, [this](const QString& name, const std::function<void()>& body) {
            // Nor in the pause of a single write: the step's own send would be
            // refused while the page took the value the board never got.
            if (m_com->LineHeld()) {
                m_statusBar->showMessage(
                    QStringLiteral("ZR5 is busy with another exchange - try again"), 5000);
                return false;
            }
            return Guarded(name, body);
        });
}

void TForm1::BuildPageFiles()
{
    m_pageFiles = new TPageFiles(
        *m_mainMenu, *m_pageArea, m_pages, m_record, *m_prompter, m_fileDialogs,
        [this](const std::function<void()>& body) { return Guarded(body); }, this);
}

void TForm1::MidiMonitorPoll()
{
    const bool shown = m_pageArea->PageControl1()->currentIndex() == TPageArea::MidiCCTab;
    if (!TMidiMonitor::ShouldPoll(m_link.Connected(), m_record.FirmwareVersion, shown))
        return;
    // Not inside another exchange that is waiting with the window live: the
    // query would take the board's write enable from a non-volatile write.
    if (m_com->LineHeld())
        return;
    // Nor while an operation runs: the programming tool may own the port, or
    // a block stream be under way. Quietly, ten times a second.
    if (m_operationGuard.Busy())
        return;
    Guarded(QStringLiteral("MIDI monitor"), [this] {
        if (m_pageArea->MidiCCPage()->MidiMonitorQuery())
            return;
        m_console->ConsoleLine(
            QStringLiteral("##### Error: Connection to ZR5 lost - MIDI monitor stopped"));
        m_connection->LinkLost();
    });
}

#pragma once

#include "TFileDialogs.h"
#include "TGuard.h"
#include "TPageModel.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class Prompter;
class QSettings;
class QStatusBar;
class QTimer;
class SoundPlayer;
class TAboutBox;
class TAvrUpdate;
class TAvrUpdateView;
class TBlockTransfer;
class TBoardInfoBox;
class TBoardState;
class TClipboardActions;
class TConnection;
class TConnectionView;
class TConsole;
class TConsoleBox;
class TDataFlashUploads;
class TDspUpdate;
class TFileBuffer;
class TFactoryPage;
class TFinalizeBox;
class TFpgaUpdate;
class TIdentification;
class TLink;
class TMaintenance;
class TMaintenanceView;
class TOperationGuard;
class TMainMenu;
class QUndoStack;
class TPageArea;
class TPageFiles;
class TPageReadSend;
class TProduction;
class TProductionView;
class TPresetPages;
class TProgressBox;
class TSession;
class TSnapshots;
class TSnapshotsDialog;
class TTopStrip;
class TUpdateBox;
class TZr5Com;
class Tdeviceselectbox;
struct TZR5Record;
struct TWindowSettings;

// The main window. It composes the regions (top strip, page area, board
// info, progress, update, console and finalize boxes, menu and status line),
// builds the flows that work on the session (link, state record, page
// tables) with the boxes they show on, wires them, and fills itself in a
// fixed order at start. What it works on belongs to the session and is
// handed out from there, not from here.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kWidth = 950;
    static constexpr int kMinHeight = 680;
    static constexpr int kLeftWidth = 575;

    explicit TForm1(TSession& session, QWidget* parent = nullptr);
    ~TForm1() override;

    // The dialogs belong to the program, which builds each when it is first
    // asked for: a start-up does not pay for dialogs nobody opens.
    using AboutBoxSource = std::function<TAboutBox*()>;
    using DeviceSelectBoxSource = std::function<Tdeviceselectbox*()>;
    void SetDialogs(AboutBoxSource aboutBox, DeviceSelectBoxSource deviceSelectBox);
    void SetDeviceSelectBox(Tdeviceselectbox* box)
    {
        m_deviceSelectBox = [box] { return box; };
    }
    Tdeviceselectbox* DeviceSelectBox() const
    {
        return m_deviceSelectBox ? m_deviceSelectBox() : nullptr;
    }

    TMainMenu* MainMenu1() const { return m_mainMenu; }
    // The steps "Undo" and "Redo" of the Edit menu walk.
    QUndoStack* UndoStack() const { return m_undoStack; }
    TTopStrip* TopStrip() const { return m_topStrip; }
    TPageArea* PageArea() const { return m_pageArea; }
    TBoardInfoBox* BoardInfoBox() const { return m_boardInfo; }
    TProgressBox* ProgressBox() const { return m_progressBox; }
    TUpdateBox* UpdateBox() const { return m_updateBox; }
    TConsoleBox* ConsoleBox() const { return m_consoleBox; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    QTimer* Timer1() const { return m_timer1; }

    // The console and progress operations; what long operations report to.
    TConsole& Console() const { return *m_console; }
    // The Upper and Lower tabs and the live switches at work.
    TPresetPages* PresetPages() const { return m_presetPages; }
    // "Save Snapshot" and "Snapshots…"; built with its dialog when first
    // used.
    TSnapshots* Snapshots();
    // Where the open and save dialogs start and what they offer.
    const TFileDialogs& FileDialogs() const { return m_fileDialogs; }

    // The connect flow on the remembered device (or the first one), without
    // the device dialog; what --connect runs once the window is shown.
    void ConnectWithoutDialog();
    const QString& AppPath() const;
    // The programming tool found at start; empty when it is missing.
    const QString& AvrdudePath() const { return m_avrdudePath; }
    int MidiPollCountdown() const { return m_midiPollCountdown; }

    // Runs a handler body as the one long operation of the moment: while
    // another runs it is refused with a status line. A raised EZr5Error
    // ends it with an error box. False when refused or ended by an error.
    bool Guarded(const std::function<void()>& body);
    bool Guarded(const QString& operation, const std::function<void()>& body);

    // Board identification: the connect flow's two steps after the board
    // answered.
    void ReadBoardInfo();
    void ShowBoardInfo();
    // "Get Params" and "Send Params" (F5, F6) on the tab shown; the read
    // also ends the connect flow.
    void ReadAllClick();
    void SendAllClick();
    // Shows the tab as the user's choice of it would, board writes included.
    void ChooseTab(int tab);

    // The connection's state procedures; the boxes follow TBoardState.
    void ShowConnectedState();
    void ShowDisconnectedState();
    void ClearSwitches();
    // Preset tables and controls; see TPresetPages.
    void ControlsToState();
    void StateToControls();

    void Timer1Timer();
    // Timer1 has something to do on its next tick: a lit lamp to count down
    // and darken, a cancel flag that holds the progress bar at 0, a board
    // whose MIDI monitor is on screen. Without, it rests until work comes.
    bool Timer1HasWork() const;
    void FileExit1Execute();
    void HelpAbout1Execute();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    // The Upper and Lower tabs, the switches and their menu items.
    void BuildPresetPages();
    // One undo stack for every page edit, preset edit and import.
    void BuildUndo();
    void BuildConnection();
    // The controls outside the boxes that follow the board state themselves.
    void ShowBoardState();
    void BoardStateShown(bool connected);
    // Identification and the settings buttons, with their menu item.
    void BuildBoardCommands();
    // "Get Params", "Send Params" and the tab change.
    void BuildPageReadSend();
    // Reset, factory defaults, reloads, the parameter tester and the
    // controller firmware update, with their buttons and menu items.
    void BuildMaintenance();
    // The uploads of the Advanced tab, "Update FPGA" and their menu item.
    void BuildUploads();
    // The File menu's table imports and exports.
    void BuildPageFiles();
    // The production runs behind the Factory tab and "Finalize".
    void BuildProduction();
    TGuard ProductionGuard();
    // What the tabs other than the Organ tab are bound to and show when they
    // are built, which is only when they are first shown or asked for.
    void BuildLatePages();
    // The production box as the settings and the user left it.
    void ShowProductionChoice(TFactoryPage& factory);
    // "Save Snapshot" and "Snapshots…" of the File menu.
    void BuildSnapshots();
    // Starts a resting Timer1: what it watches has work for it again.
    void WakeTimer1();
    // Guarded, for a flow that names its operations itself.
    TNamedGuard NamedGuard();
    // The settings store, or none when the environment names none.
    std::unique_ptr<QSettings> OpenSettings() const;
    // The settings kept in the window's controls, and back into them.
    TWindowSettings WindowSettings() const;
    void ShowWindowSettings(const TWindowSettings& window);
    void FormCreate();
    void FormDestroy();

    void ReportMissingFile(const QString& name);
    void SetDefaultSettings();
    // "Reset File Info" on the Advanced tab: default file paths, the stored
    // settings again, the default pages.
    void RestFileInfoBtnClick();
    // The "Refresh ZR5 Info" button and F8.
    void BtnRefreshClick();
    void SaveLog1Execute();

    void LoadButtonTable();
    void LoadMenuTable();
    void FindProgrammingTool();

    // Each stands at its place in start-up, the timer step or shut-down.
    void LoadSettings(bool reset);
    void SaveSettings();
    // A store that took nothing is said once in the console, after the
    // welcome line when it is found at start-up.
    void ShowSettingsNotSaved();
    void SizeFileBuffer();
    void LoadPageTables();
    // Runs within LoadPageTables for each page whose file was read.
    void ShowLoadedPage(TPageModel::Page page);
    void PageControl1Change();
    void MidiMonitorPoll();

    TSession& m_session;
    // What the window works on, from the session.
    TLink& m_link;
    TZR5Record& m_record;
    TPageModel& m_pages;
    TOperationGuard& m_operationGuard;
    TBoardState& m_boardState;
    TZr5Com* m_com = nullptr;
    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<SoundPlayer> m_ownSound;
    Prompter* m_prompter = nullptr;
    SoundPlayer* m_sound = nullptr;

    TMainMenu* m_mainMenu = nullptr;
    QUndoStack* m_undoStack = nullptr;
    TTopStrip* m_topStrip = nullptr;
    TPageArea* m_pageArea = nullptr;
    TBoardInfoBox* m_boardInfo = nullptr;
    TProgressBox* m_progressBox = nullptr;
    TUpdateBox* m_updateBox = nullptr;
    TConsoleBox* m_consoleBox = nullptr;
    TFinalizeBox* m_finalizeBox = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QTimer* m_timer1 = nullptr;
    TClipboardActions* m_clipboard = nullptr;
    std::unique_ptr<TConsole> m_console;

    AboutBoxSource m_aboutBox;
    DeviceSelectBoxSource m_deviceSelectBox;

    TPresetPages* m_presetPages = nullptr;
    TPageFiles* m_pageFiles = nullptr;
    TFileDialogs m_fileDialogs;
    QString m_avrdudePath;
    int m_midiPollCountdown = 10;
    // Timer1 stopped itself for want of work; only then does work start it
    // again (whoever else stops it, a test stepping it, keeps it stopped).
    bool m_timer1Resting = false;
    bool m_destroyed = false;
    // Quit was asked while an operation ran; the window closes once it has
    // stopped at its next cancel check.
    bool m_closePending = false;
    // The line for a store that took nothing; empty while it took all.
    QString m_settingsNotSaved;
    bool m_settingsNotSavedShown = false;
    std::unique_ptr<TIdentification> m_identification;
    std::unique_ptr<TPageReadSend> m_pageReadSend;
    std::unique_ptr<TFileBuffer> m_fileBuffer;
    std::unique_ptr<TBlockTransfer> m_blockTransfer;
    std::unique_ptr<TDataFlashUploads> m_uploads;
    std::unique_ptr<TFpgaUpdate> m_fpgaUpdate;
    std::unique_ptr<TDspUpdate> m_dspUpdate;
    std::unique_ptr<TMaintenanceView> m_maintenanceView;
    std::unique_ptr<TMaintenance> m_maintenance;
    std::unique_ptr<TAvrUpdateView> m_avrUpdateView;
    std::unique_ptr<TAvrUpdate> m_avrUpdate;
    std::unique_ptr<TProductionView> m_productionView;
    std::unique_ptr<TProduction> m_production;
    TSnapshotsDialog* m_snapshotsDialog = nullptr;
    std::unique_ptr<TSnapshots> m_snapshots;
    // Last, so that they go before what they refer to.
    std::unique_ptr<TConnectionView> m_connectionView;
    std::unique_ptr<TConnection> m_connection;
    bool m_connectAtStart = false;
};

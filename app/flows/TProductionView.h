#pragma once

#include "ProductionWindow.h"
#include "TFactoryPage.h"
#include "TProductionBoard.h"
#include "TProductionLog.h"
#include "TProductionTool.h"

#include <QString>

#include <functional>

class Prompter;
class TConnection;
class TDspUpdate;
class TConsole;
class TConsoleBox;
class TFpgaUpdate;
class TIdentification;
class TMaintenance;
class TZr5Com;

// The main window as the production commands see it: its console as a
// whole and the controls of a connected board. It also keeps what the
// window's production runs use beside it: the programming tool, the board
// steps of the window's own parts, and the production log.
class TProductionView : public ProductionWindow
{
public:
    // The window's side: its console and console box, the program folder
    // (ending in "/"), the tool found at start, and its connected state.
    struct Window
    {
        TConsole& console;
        TConsoleBox& consoleBox;
        QString appPath;
        std::function<QString()> foundTool;
        std::function<void()> showConnectedState;
    };

    TProductionView(Window window, TZr5Com& com, Prompter& prompter, TConnection& connection,
                    TIdentification& identification, TFpgaUpdate& fpgaUpdate, TDspUpdate& dspUpdate,
                    TMaintenance& maintenance);

    // The tool beside the program: "avrdude" (or "avrdude.exe") in AppPath.
    QString ToolProgramPath() const;
    TProductionTool& Tool() { return m_tool; }
    TProductionBoard& Board() { return m_board; }
    TProductionLog& Log() { return m_log; }
    // The production box's choices, as typed or picked and as the settings
    // restore them; they outlive the Factory page, which is built only when
    // first shown: the ISP programmer's port and the firmware list's index
    // (-1: none).
    void SetIspPort(const QString& port) { m_ispPort = port; }
    const QString& IspPort() const { return m_ispPort; }
    void SetFirmwareType(int index) { m_firmwareType = index; }
    int FirmwareType() const { return m_firmwareType; }

    void ClearConsole() override;
    void ReplaceConsole(const QStringList& lines) override;
    QString ConsoleText() const override;
    void ProcessMessages() override;
    void ShowConnectedState() override;

private:
    Window m_window;
    TProductionTool m_tool;
    TProductionBoard m_board;
    TProductionLog m_log;
    QString m_ispPort = QString::fromLatin1(TFactoryPage::kNoIspPort);
    int m_firmwareType = TFactoryPage::kDefaultFirmwareType;
};

#pragma once

#include "ProductionSteps.h"
#include "TExternalTool.h"

class Prompter;
class TConnection;
class TDspUpdate;
class TForm1;
class TFpgaUpdate;
class TMaintenance;
class TZr5Com;

// The main window as the production run sees it: its console as a whole,
// the programming tool on the ISP programmer's port, and the connection,
// identification, update and maintenance parts it drives.
class TProductionView : public ProductionSteps
{
public:
    TProductionView(TForm1& form, TZr5Com& com, Prompter& prompter, TConnection& connection,
                    TFpgaUpdate& fpgaUpdate, TDspUpdate& dspUpdate, TMaintenance& maintenance);

    // The tool beside the program: "avrdude" (or "avrdude.exe") in AppPath.
    QString ToolProgramPath() const;

    void ClearConsole() override;
    void ReplaceConsole(const QStringList& lines) override;
    QString ConsoleText() const override;
    void ProcessMessages() override;

    bool ProgrammingToolFound() const override;
    TToolResult RunExternalTool(const QString& programPath, const QString& parameters,
                         bool hidden) override;

    void BtnRescanClick() override;
    void ReopenLink() override;
    bool ReopenAndCheck(bool waitFirst) override;
    bool BoardAlive() override;

    void ShowConnectedState() override;
    void ReadBoardInfo() override;
    void ShowBoardInfo() override;

    void ProductionFpgaUpdate() override;
    void ProductionDspTransfer() override;
    void BtnSaveFactoryClick() override;

private:
    TForm1& m_form;
    TZr5Com& m_com;
    Prompter& m_prompter;
    TConnection& m_connection;
    TFpgaUpdate& m_fpgaUpdate;
    TDspUpdate& m_dspUpdate;
    TMaintenance& m_maintenance;
    // Mutable: which fallback it runs is only known once the window has
    // looked for the tool at start.
    mutable TExternalTool m_tool;
};

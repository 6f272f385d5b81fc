#pragma once

// The board-side steps of a production run, each owned by its part (the
// connection, identification, the FPGA and reverb updates, maintenance).
// TProductionBoard calls those parts; tests record the steps and script
// their outcomes.
class ProductionBoard
{
public:
    virtual ~ProductionBoard() = default;

    // The connect flow with its device choice, the silent reopen of the
    // remembered device, and the reopen with the check that the board answers.
    virtual void BtnRescanClick() = 0;
    virtual void ReopenLink() = 0;
    virtual bool ReopenAndCheck(bool waitFirst) = 0;
    virtual bool BoardAlive() = 0;

    virtual void ReadBoardInfo() = 0;
    virtual void ShowBoardInfo() = 0;

    virtual void ProductionFpgaUpdate() = 0;
    virtual void ProductionDspTransfer() = 0;
    virtual void BtnSaveFactoryClick() = 0;
};

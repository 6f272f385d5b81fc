#pragma once

#include "ProductionBoard.h"

class OperationHost;
class TConnection;
class TDspUpdate;
class TFpgaUpdate;
class TIdentification;
class TMaintenance;
class TZr5Com;

// The production run's board steps, straight to the parts that own them.
class TProductionBoard : public ProductionBoard
{
public:
    TProductionBoard(TZr5Com& com, OperationHost& host, TConnection& connection,
                     TIdentification& identification, TFpgaUpdate& fpga, TDspUpdate& dsp,
                     TMaintenance& maintenance);

    void BtnRescanClick() override;
    void ReopenLink() override;
    bool ReopenAndCheck(bool waitFirst) override;
    bool BoardAlive() override;
    void ReadBoardInfo() override;
    void ShowBoardInfo() override;
    void ProductionFpgaUpdate() override;
    void ProductionDspTransfer() override;
    void BtnSaveFactoryClick() override;

private:
    TZr5Com& m_com;
    OperationHost& m_host;
    TConnection& m_connection;
    TIdentification& m_identification;
    TFpgaUpdate& m_fpga;
    TDspUpdate& m_dsp;
    TMaintenance& m_maintenance;
};

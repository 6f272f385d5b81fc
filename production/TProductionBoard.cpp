#include "TProductionBoard.h"

#include "TBoardPolls.h"
#include "TConnection.h"
#include "TDspUpdate.h"
#include "TFpgaUpdate.h"
#include "TIdentification.h"
#include "TMaintenance.h"

TProductionBoard::TProductionBoard(TZr5Com& com, OperationHost& host, TConnection& connection,
                                   TIdentification& identification, TFpgaUpdate& fpga,
                                   TDspUpdate& dsp, TMaintenance& maintenance)
    : m_com(com), m_host(host), m_connection(connection), m_identification(identification),
      m_fpga(fpga), m_dsp(dsp), m_maintenance(maintenance)
{
}

void TProductionBoard::BtnRescanClick()
{
    m_connection.BtnRescanClick();
}

void TProductionBoard::ReopenLink()
{
    m_connection.ReopenLink();
}

bool TProductionBoard::ReopenAndCheck(bool waitFirst)
{
    return m_connection.ReopenAndCheck(waitFirst);
}

bool TProductionBoard::BoardAlive()
{
    return TBoardPolls(m_com, m_host).BoardAlive();
}

void TProductionBoard::ReadBoardInfo()
{
    m_identification.ReadBoardInfo();
}

void TProductionBoard::ShowBoardInfo()
{
    m_identification.ShowBoardInfo();
}

void TProductionBoard::ProductionFpgaUpdate()
{
    m_fpga.ProductionFpgaUpdate();
}

void TProductionBoard::ProductionDspTransfer()
{
    m_dsp.ProductionDspTransfer();
}

void TProductionBoard::BtnSaveFactoryClick()
{
    m_maintenance.BtnSaveFactoryClick();
}

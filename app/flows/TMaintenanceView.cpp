#include "TMaintenanceView.h"

void TMaintenanceView::ClearSwitches()
{
    m_clearSwitches();
}

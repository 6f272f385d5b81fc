#include "TMaintenanceView.h"

#include "TBoardImage.h"

void TMaintenanceView::ClearSwitches()
{
    m_clearSwitches();
}

void TMaintenanceView::ForgetBoardValues(int parameter)
{
    if (parameter < 0)
        m_image.Clear();
    else
        m_image.Forget(parameter);
}

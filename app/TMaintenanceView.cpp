#include "TMaintenanceView.h"

#include "TForm1.h"

void TMaintenanceView::ClearSwitches()
{
    m_form.ClearSwitches();
}

#pragma once

#include "MaintenanceView.h"

#include <functional>

// The main window as the maintenance commands see it: the live switches it
// clears after a reset.
class TMaintenanceView : public MaintenanceView
{
public:
    explicit TMaintenanceView(std::function<void()> clearSwitches)
        : m_clearSwitches(std::move(clearSwitches))
    {
    }

    void ClearSwitches() override;

private:
    std::function<void()> m_clearSwitches;
};

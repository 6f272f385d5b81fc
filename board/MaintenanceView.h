#pragma once

// What the maintenance commands need of the main window beyond the console.
class MaintenanceView
{
public:
    virtual ~MaintenanceView() = default;

    // The twelve switch boxes off, and their board parameters cleared when
    // connected.
    virtual void ClearSwitches() = 0;
};

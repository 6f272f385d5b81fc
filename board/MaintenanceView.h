#pragma once

// What the maintenance commands need of the main window beyond the console.
class MaintenanceView
{
public:
    virtual ~MaintenanceView() = default;

    // The twelve switch boxes off, and their board parameters cleared when
    // connected.
    virtual void ClearSwitches() = 0;
    // The board may no longer hold what it last confirmed: parameter's value,
    // or every value when parameter is negative (a restart drops what was
    // not stored, a factory restore replaces what was). Where nothing keeps
    // the board's values there is nothing to forget.
    virtual void ForgetBoardValues(int /*parameter*/) {}
};

#pragma once

#include "MaintenanceView.h"

#include <functional>

class TBoardImage;

// The main window as the maintenance commands see it: the live switches it
// clears after a reset, and what it knows of the board's values.
class TMaintenanceView : public MaintenanceView
{
public:
    TMaintenanceView(std::function<void()> clearSwitches, TBoardImage& image)
        : m_clearSwitches(std::move(clearSwitches)), m_image(image)
    {
    }

    void ClearSwitches() override;
    void ForgetBoardValues(int parameter) override;

private:
    std::function<void()> m_clearSwitches;
    TBoardImage& m_image;
};

#pragma once

#include "ConnectionView.h"

// A window that takes the first device and shows nothing, for flows whose
// tests look at the console, the board and the board state.
class QuietConnectionView : public ConnectionView
{
public:
    int ChooseDevice(const QList<DeviceRow>&) override { return 0; }
    void ShowDevice(int) override {}
    void ShowComPort(int) override {}
    void ShowFirstTab() override {}
    void ReadBoardInfo() override {}
    void ShowBoardInfo() override {}
    void ReadDisplayedPage() override {}
};

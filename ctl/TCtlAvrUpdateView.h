#pragma once

#include "AvrUpdateView.h"

// The controller update without a window: there are no pages or states to
// show, and a set to restore is named on the command line, never chosen.
class TCtlAvrUpdateView : public AvrUpdateView
{
public:
    void Repaint() override {}
    void ShowTables() override {}
    void StateToControls() override {}
    void ControlsToState() override {}
    int ChooseBackupSet(const QStringList&) override { return -1; }
};

#pragma once

#include "AvrUpdateView.h"

class TForm1;

// The main window as the controller update sees it.
class TAvrUpdateView : public AvrUpdateView
{
public:
    explicit TAvrUpdateView(TForm1& form) : m_form(form) {}

    void Repaint() override;
    void ShowTables() override;
    void StateToControls() override;
    void ControlsToState() override;
    int ChooseBackupSet(const QStringList& sets) override;

private:
    TForm1& m_form;
};

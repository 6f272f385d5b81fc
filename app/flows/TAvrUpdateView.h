#pragma once

#include "AvrUpdateView.h"

#include <functional>

class QWidget;
class TPageArea;

// The main window as the controller update sees it.
class TAvrUpdateView : public AvrUpdateView
{
public:
    // window: what is repainted and what the set choice opens over;
    // presets: the preset pages' exchange between tables and controls.
    TAvrUpdateView(QWidget& window, TPageArea& pageArea, std::function<void()> stateToControls,
                   std::function<void()> controlsToState)
        : m_window(window), m_pageArea(pageArea), m_stateToControls(std::move(stateToControls)),
          m_controlsToState(std::move(controlsToState))
    {
    }

    void Repaint() override;
    void ShowTables() override;
    void StateToControls() override;
    void ControlsToState() override;
    int ChooseBackupSet(const QStringList& sets) override;

private:
    QWidget& m_window;
    TPageArea& m_pageArea;
    std::function<void()> m_stateToControls;
    std::function<void()> m_controlsToState;
};

#pragma once

#include "TGuard.h"

#include <QGroupBox>

#include <functional>

class QCheckBox;
class QPushButton;
class TAvrUpdate;
class TBoardState;
class TFpgaUpdate;

// "ZR5 Firmware and FPGA Update": the two update buttons and what the
// controller update restores afterwards.
class TUpdateBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit TUpdateBox(QWidget* parent = nullptr);

    // The FPGA update behind "Update FPGA"; until given, the button does nothing.
    void SetFpgaUpdate(TFpgaUpdate* update, TGuard guard);
    void UpdateFPGAClick();
    // The controller update behind "Update FW"; until given, the button does
    // nothing.
    void SetAvrUpdate(TAvrUpdate* update, TGuard guard);
    void UpdateAVRClick();

    // The update buttons follow state from now on.
    void SetBoardState(const TBoardState* state);

    QPushButton* UpdateAVR() const { return m_updateAVR; }
    QPushButton* UpdateFPGA() const { return m_updateFPGA; }
    QCheckBox* CheckRestoreOrgan() const { return m_restoreOrgan; }
    QCheckBox* CheckRestoreMidi() const { return m_restoreMidi; }
    QCheckBox* CheckRestorePresets() const { return m_restorePresets; }

private:
    void ShowBoardState();

    const TBoardState* m_state = nullptr;
    QPushButton* m_updateAVR;
    QPushButton* m_updateFPGA;
    QCheckBox* m_restoreOrgan;
    QCheckBox* m_restoreMidi;
    QCheckBox* m_restorePresets;
    TFpgaUpdate* m_fpgaUpdate = nullptr;
    TGuard m_fpgaGuard;
    TAvrUpdate* m_avrUpdate = nullptr;
    TGuard m_avrGuard;
};

#pragma once

#include "TGuard.h"

#include <QGroupBox>

#include <functional>

class QPushButton;
class TProduction;

// The box at the bottom of the right half with the Finalize button.
class TFinalizeBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit TFinalizeBox(QWidget* parent = nullptr);

    QPushButton* BtnWriteBasics() const { return m_btnWriteBasics; }

    // "Finalize"; until given, the button does nothing.
    void SetProduction(TProduction* production, TGuard guard);
    void BtnWriteBasicsClick();

private:
    QPushButton* m_btnWriteBasics;
    TProduction* m_production = nullptr;
    TGuard m_guard;
};

#pragma once

#include "TProgressText.h"

#include <QColor>
#include <QGroupBox>

class OperationHost;
class QFrame;
class QProgressBar;
class QPushButton;

// The progress bar, the Cancel button that holds the cancel flag as its tag,
// and the busy lamp.
class TProgressBox : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int kDefaultMaximum = 128;
    static inline const QColor kLedDesign{0, 64, 0};
    static inline const QColor kLedOn{255, 16, 0};
    static inline const QColor kLedOff{32, 0, 0};

    explicit TProgressBox(QWidget* parent = nullptr);

    // Cancel reports through the window's console.
    void SetHost(OperationHost* host) { m_host = host; }

    QProgressBar* TransferProgress() const { return m_progress; }
    QPushButton* BtnCancel() const { return m_btnCancel; }
    // Percent, steps, rate and time left of the running operation, as the
    // bar shows them; empty when there is nothing to say.
    QString ProgressText() const;
    QFrame* LEDbusy() const { return m_ledBusy; }

    // 0 = run, 1 = the user asked to cancel.
    int CancelFlag() const;
    void SetCancelFlag(int flag);

    void SetProgress(int position);
    // A new maximum starts the figures of a new run.
    void SetProgressMax(int maximum);
    // What the steps of the next runs are; with bytesPerStep the rate is in
    // bytes per second.
    void SetUnit(const QString& unit, int bytesPerStep = 0);

    void SetBusyLed(bool on);
    QColor BusyLedColor() const;
    int BusyLedCountdown() const { return m_busyLedCountdown; }
    void SetBusyLedCountdown(int ticks) { m_busyLedCountdown = ticks; }

    void BtnCancelClick();

private:
    void SetLedColor(const QColor& colour);
    void ShowText(const QString& text);
    bool StepVisible(int position) const;

    QProgressBar* m_progress;
    QPushButton* m_btnCancel;
    TProgressText m_figures;
    static constexpr qint64 kTextIntervalMs = 250;
    // When the figures were last drawn; -1: not yet in this run.
    qint64 m_lastTextMs = -1;
    QString m_unit = QStringLiteral("rows");
    int m_bytesPerStep = 0;
    // The value the bar was last asked to draw.
    int m_drawnValue = 0;
    QFrame* m_ledBusy;
    OperationHost* m_host = nullptr;
    int m_busyLedCountdown = 0;
};

#pragma once

#include <QObject>
#include <QString>

// What the window shows of the board and of the work on it: whether a board
// is shown as connected, the device named beside the connection buttons,
// whether the FPGA configuration lets the scan core and reverb uploads run,
// and which long operation holds the window. The connection owns the
// connected part and identification the upload part; every box observes
// Changed and sets its own enabled states from here.
class TBoardState : public QObject
{
    Q_OBJECT

public:
    explicit TBoardState(QObject* parent = nullptr);

    // The device text while no device is open.
    static QString NotSelectedText() { return QStringLiteral("(not selected)"); }

    // The window shows the connected state: board commands are usable.
    bool ShownConnected() const { return m_shownConnected; }
    // The link was open when the state was last shown: "Close" is offered
    // instead of "Device".
    bool LinkOpen() const { return m_linkOpen; }
    // The text beside the connection buttons.
    const QString& DeviceText() const { return m_deviceText; }
    // The scan core and reverb uploads are usable: shown connected, and the
    // last identification found a valid FPGA configuration.
    bool UploadsUsable() const { return m_shownConnected && m_fpgaUsable; }
    // The last identification found a valid FPGA configuration.
    bool FpgaUsable() const { return m_fpgaUsable; }

    bool Busy() const { return !m_operation.isEmpty(); }
    // The operation that holds the window; empty while none does.
    const QString& Operation() const { return m_operation; }

    // The connection's state procedures. Every call shows the state again,
    // also an unchanged one: Shown follows Changed each time.
    void ShowConnected(bool linkOpen);
    void ShowDisconnected(bool linkOpen);
    void SetDeviceText(const QString& text);
    // Identification's verdict on the FPGA configuration.
    void SetFpgaUsable(bool usable);
    void SetOperation(const QString& name);

    // Identification has written the state record: the readouts show it.
    void NotifyIdentified() { emit Identified(); }

signals:
    void Changed();
    // After Changed, each time a state procedure ran; the switches are
    // cleared then.
    void Shown(bool connected);
    void Identified();

private:
    void Show(bool connected, bool linkOpen);

    bool m_shownConnected = false;
    bool m_linkOpen = false;
    bool m_fpgaUsable = true;
    QString m_deviceText = NotSelectedText();
    QString m_operation;
};

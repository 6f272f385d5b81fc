#pragma once

#include "ConnectionView.h"

#include <functional>

class TFactoryPage;
class TPageArea;
class Tdeviceselectbox;
struct TZR5Record;

// The main window as the connect and disconnect flows see it: the device
// dialog, the Factory page's device and port boxes, the first tab, and the
// window's identification and page read.
class TConnectionView : public ConnectionView
{
public:
    // Answers the device choice instead of the dialog: the chosen row, or -1.
    using Chooser = std::function<int(const QList<DeviceRow>& rows)>;

    // The window's steps after a board answered: identification, its lines,
    // and the read of the page shown.
    struct BoardSteps
    {
        std::function<void()> readBoardInfo;
        std::function<void()> showBoardInfo;
        std::function<void()> readDisplayedPage;
    };

    // Without a chooser the dialog asks (the window hands the dialog over
    // once it exists, hence the getter); without the dialog as well, the
    // choice counts as cancelled.
    TConnectionView(TPageArea& pageArea, std::function<Tdeviceselectbox*()> deviceDialog,
                    BoardSteps steps, const TZR5Record& record, Chooser chooser);

    // While set, the remembered device is taken (or the first one when it is
    // not in the list), without asking anybody.
    void SetChooseAutomatically(bool automatic) { m_automatic = automatic; }
    static int RememberedOrFirst(int remembered, int rowCount);

    int ChooseDevice(const QList<DeviceRow>& rows) override;
    void SetDeviceRefresh(std::function<QList<DeviceRow>()> refresh) override
    {
        m_refresh = std::move(refresh);
    }
    void ShowDevice(int device) override;
    void ShowComPort(int comPort) override;
    void ShowPortName(const QString& portName) override;
    // The device the Factory page's box shows (-1: none), which is the one
    // remembered: the flows may set the record's device without showing it,
    // when the cable does not open.
    int ShownDevice() const { return m_device; }
    // A Factory page built now shows what it would show had it been there
    // from the start, and its device box is what is shown from then on.
    void AttachFactoryPage(TFactoryPage& factory);
    void ShowFirstTab() override;

    // The window's identification and its read of the page shown.
    void ReadBoardInfo() override;
    void ShowBoardInfo() override;
    void ReadDisplayedPage() override;

private:
    int AskWithDialog(const QList<DeviceRow>& rows);

    TPageArea& m_pageArea;
    std::function<Tdeviceselectbox*()> m_deviceDialog;
    BoardSteps m_steps;
    const TZR5Record& m_record;
    Chooser m_chooser;
    bool m_automatic = false;
    int m_device = -1;
    int m_comPort = 0;
    QString m_portName;
    std::function<QList<DeviceRow>()> m_refresh;
};

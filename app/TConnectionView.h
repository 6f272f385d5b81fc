#pragma once

#include "ConnectionView.h"

#include <functional>

class TForm1;
struct TZR5Record;

// The main window as the connect and disconnect flows see it: the device
// dialog, the Factory page's device and port boxes, the first tab, and the
// window's identification and page read.
class TConnectionView : public ConnectionView
{
public:
    // Answers the device choice instead of the dialog: the chosen row, or -1.
    using Chooser = std::function<int(const QList<DeviceRow>& rows)>;

    // Without a chooser the dialog asks; without the dialog as well, the
    // choice counts as cancelled.
    TConnectionView(TForm1& form, const TZR5Record& record, Chooser chooser);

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
    void ShowFirstTab() override;

    // The window's identification and its read of the page shown.
    void ReadBoardInfo() override;
    void ShowBoardInfo() override;
    void ReadDisplayedPage() override;

private:
    int AskWithDialog(const QList<DeviceRow>& rows);

    TForm1& m_form;
    const TZR5Record& m_record;
    Chooser m_chooser;
    bool m_automatic = false;
    std::function<QList<DeviceRow>()> m_refresh;
};

#pragma once

#include <QList>
#include <QString>

#include <functional>

// What the connect flow asks of the window around it: the device choice, the
// boxes that name device and port, and the steps that follow once the board
// answered. The connected look itself is TBoardState's.
class ConnectionView
{
public:
    struct DeviceRow
    {
        QString caption;
        QString serial;
        QString description;
    };

    virtual ~ConnectionView() = default;

    // The device selection dialog with the first row preselected; the chosen
    // row, or -1 when the user did not confirm one.
    virtual int ChooseDevice(const QList<DeviceRow>& rows) = 0;
    // While ChooseDevice asks, refresh lists the devices again (a cable was
    // plugged in or pulled) and gives the new rows; empty afterwards.
    virtual void SetDeviceRefresh(std::function<QList<DeviceRow>()> refresh) { Q_UNUSED(refresh); }

    virtual void ShowDevice(int device) = 0;
    virtual void ShowComPort(int comPort) = 0;
    // A port named on the command line has no COM number: its path stands in
    // for it from now on; empty again for a cable with a number. Comes before
    // ShowComPort.
    virtual void ShowPortName(const QString& portName) { Q_UNUSED(portName); }
    virtual void ShowFirstTab() = 0;

    // Identification and the first page read, which other parts provide.
    virtual void ReadBoardInfo() = 0;
    virtual void ShowBoardInfo() = 0;
    virtual void ReadDisplayedPage() = 0;
};

#pragma once

#include "ConnectionView.h"

#include <utility>

// The connect flow's view on the command line: the device dialog becomes a
// choice by --port, and the window's follow-ups (identification, first page
// read) are left to the command.
class TCtlConnectionView : public ConnectionView
{
public:
    // wanted: a serial number or description; empty takes the one device.
    explicit TCtlConnectionView(QString wanted) : m_wanted(std::move(wanted)) {}

    int ChooseDevice(const QList<DeviceRow>& rows) override;

    void ShowDevice(int) override { m_opened = true; }
    void ShowComPort(int) override {}
    void ShowFirstTab() override {}
    void ReadBoardInfo() override {}
    void ShowBoardInfo() override {}
    void ReadDisplayedPage() override {}

    // Why no device was chosen; empty when one was, or none was offered.
    const QString& Refusal() const { return m_refusal; }
    // The chosen device was opened.
    bool Opened() const { return m_opened; }

private:
    QString m_wanted;
    QString m_refusal;
    bool m_opened = false;
};

#pragma once

#include "IdentificationView.h"

#include <QMap>

// What identification shows, kept for the command's result.
class TCtlIdentificationView : public IdentificationView
{
public:
    void ShowFpgaVersion(const QString& text) override { m_fpga = text; }
    void ShowFirmwareVersion(const QString& text) override { m_firmware = text; }
    void ShowSerialNumber(const QString& text) override { m_serial = text; }
    void ShowOwner(const QString& text) override { m_owner = text; }
    void ShowScanCore(int index) override { m_scanCore = index; }
    void SetOrganValueOf(int number, int value) override { m_organValues[number] = value; }
    void PlaceEditors() override {}
    void SetUploadButtonsEnabled(bool) override {}

    QString OwnerText() const override { return m_owner; }
    QString SerialNumberText() const override { return m_serial; }
    QString FirmwareVersionText() const override { return m_firmware; }
    QString FpgaVersionText() const override { return m_fpga; }
    QString ScanCoreText() const override;

    int ScanCore() const { return m_scanCore; }

private:
    QString m_fpga;
    QString m_firmware;
    QString m_serial;
    QString m_owner;
    int m_scanCore = -1;
    QMap<int, int> m_organValues;
};

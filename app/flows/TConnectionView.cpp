#include "TConnectionView.h"

#include "TDecimal.h"
#include "TFactoryPage.h"
#include "TPageArea.h"
#include "TTopStrip.h"
#include "TZR5Record.h"
#include "Tdeviceselectbox.h"

#include <QLineEdit>
#include <QTabWidget>

TConnectionView::TConnectionView(TPageArea& pageArea,
                                 std::function<Tdeviceselectbox*()> deviceDialog, BoardSteps steps,
                                 const TZR5Record& record, Chooser chooser)
    : m_pageArea(pageArea), m_deviceDialog(std::move(deviceDialog)), m_steps(std::move(steps)),
      m_record(record), m_chooser(std::move(chooser))
{
}

int TConnectionView::RememberedOrFirst(int remembered, int rowCount)
{
    if (rowCount <= 0)
        return -1;
    return remembered >= 0 && remembered < rowCount ? remembered : 0;
}

int TConnectionView::ChooseDevice(const QList<DeviceRow>& rows)
{
    if (m_automatic)
        return RememberedOrFirst(m_record.Device, int(rows.size()));
    if (m_chooser)
        return m_chooser(rows);
    return AskWithDialog(rows);
}

int TConnectionView::AskWithDialog(const QList<DeviceRow>& rows)
{
    Tdeviceselectbox* box = m_deviceDialog ? m_deviceDialog() : nullptr;
    if (!box)
        return -1;
    const auto fill = [box](const QList<DeviceRow>& shown) {
        box->ClearDevices();
        for (const DeviceRow& row : shown)
            box->AddDevice(row.caption, row.serial, row.description);
    };
    fill(rows);
    box->SelectRow(0);
    if (m_refresh)
        box->SetRefresh([this, fill] { fill(m_refresh()); });
    const int result = box->exec();
    box->SetRefresh({});
    if (result != QDialog::Accepted)
        return -1;
    return box->SelectedRow();
}

void TConnectionView::ShowDevice(int device)
{
    m_device = device;
    if (m_pageArea.PageBuilt(TPageArea::FactoryTab))
        m_pageArea.FactoryPage()->EditFTDIdevice()->setText(QString::number(device));
}

void TConnectionView::ShowComPort(int comPort)
{
    m_comPort = comPort;
    if (m_pageArea.PageBuilt(TPageArea::FactoryTab))
        m_pageArea.FactoryPage()->ShowComPort(comPort);
}

void TConnectionView::ShowPortName(const QString& portName)
{
    m_portName = portName;
    if (m_pageArea.PageBuilt(TPageArea::FactoryTab))
        m_pageArea.FactoryPage()->SetPortName(portName);
}

void TConnectionView::AttachFactoryPage(TFactoryPage& factory)
{
    factory.EditFTDIdevice()->setText(QString::number(m_device));
    factory.SetPortName(m_portName);
    factory.ShowComPort(m_comPort);
    QObject::connect(
        factory.EditFTDIdevice(), &QLineEdit::textChanged, &factory,
        [this](const QString& text) { m_device = TDecimal::parse(text).value_or(-1); });
}

void TConnectionView::ShowFirstTab()
{
    m_pageArea.PageControl1()->setCurrentIndex(TPageArea::OrganTab);
}

void TConnectionView::ReadBoardInfo()
{
    m_steps.readBoardInfo();
}

void TConnectionView::ShowBoardInfo()
{
    m_steps.showBoardInfo();
}

void TConnectionView::ReadDisplayedPage()
{
    m_steps.readDisplayedPage();
}

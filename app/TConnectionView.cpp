#include "TConnectionView.h"

#include "TFactoryPage.h"
#include "TForm1.h"
#include "TPageArea.h"
#include "TTopStrip.h"
#include "TZR5Record.h"
#include "Tdeviceselectbox.h"

#include <QLineEdit>
#include <QTabWidget>

TConnectionView::TConnectionView(TForm1& form, const TZR5Record& record, Chooser chooser)
    : m_form(form), m_record(record), m_chooser(std::move(chooser))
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
    Tdeviceselectbox* box = m_form.DeviceSelectBox();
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
    m_form.PageArea()->FactoryPage()->EditFTDIdevice()->setText(QString::number(device));
}

void TConnectionView::ShowComPort(int comPort)
{
    m_form.PageArea()->FactoryPage()->EditFTDIcom()->setText(QString::number(comPort));
}

void TConnectionView::ShowFirstTab()
{
    m_form.PageArea()->PageControl1()->setCurrentIndex(TPageArea::OrganTab);
}

void TConnectionView::ReadBoardInfo()
{
    m_form.ReadBoardInfo();
}

void TConnectionView::ShowBoardInfo()
{
    m_form.ShowBoardInfo();
}

void TConnectionView::ReadDisplayedPage()
{
    m_form.ReadAllClick();
}

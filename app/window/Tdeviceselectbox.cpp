#include "Tdeviceselectbox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

Tdeviceselectbox::Tdeviceselectbox(QWidget* parent)
    : QDialog(parent), m_label(new QLabel("Select FTDI Cable or  FT232R device:", this)),
      m_list(new QTreeWidget(this)), m_okButton(new QPushButton("OK", this)),
      m_cancelButton(new QPushButton("Cancel", this)), m_cableTimer(new QTimer(this))
{
    setObjectName("deviceselectbox");
    setWindowTitle("Select USB Device");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_label->setObjectName("Label1");

    m_list->setObjectName("ListView1");
    // Beside the driver list's three columns: the converter's USB ids and the
    // port's stable name, which stays the same whichever socket is used.
    m_list->setColumnCount(5);
    m_list->setHeaderLabels({"USB Device", "FTDI Serial", "Description", "USB ID", "Port"});
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 100);
    m_list->setColumnWidth(2, 250);
    m_list->setColumnWidth(3, 80);
    m_list->setColumnWidth(4, 330);
    m_list->header()->setStretchLastSection(false);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAllColumnsShowFocus(true);
    m_list->setFixedSize(100 + 100 + 250 + 80 + 330 + 2 * m_list->frameWidth() + 20, 160);

    // Plugging a cable in while the dialog waits shows it without a rescan.
    m_cableTimer->setInterval(500);
    connect(m_cableTimer, &QTimer::timeout, this, &Tdeviceselectbox::CheckCables);

    m_okButton->setObjectName("OKButton");
    m_okButton->setDefault(true);
    m_cancelButton->setObjectName("CancelButton");
    m_cancelButton->setAutoDefault(false);

    connect(m_okButton, &QPushButton::clicked, this, &Tdeviceselectbox::OKButtonClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &Tdeviceselectbox::CancelButtonClick);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &Tdeviceselectbox::ListView1DblClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Tdeviceselectbox::SetCableRoots(const QString& sysfsRoot, const QString& devRoot)
{
    m_cables = UsbSerialPorts(sysfsRoot, devRoot);
    m_cableSignature = m_cables.signature();
}

void Tdeviceselectbox::showEvent(QShowEvent* event)
{
    m_cableSignature = m_cables.signature();
    m_cableTimer->start();
    QDialog::showEvent(event);
}

void Tdeviceselectbox::hideEvent(QHideEvent* event)
{
    m_cableTimer->stop();
    QDialog::hideEvent(event);
}

void Tdeviceselectbox::CheckCables()
{
    const QString signature = m_cables.signature();
    if (signature == m_cableSignature)
        return;
    m_cableSignature = signature;
    if (!m_refresh)
        return;
    const int row = SelectedRow();
    const QTreeWidgetItem* item = row >= 0 ? m_list->topLevelItem(row) : nullptr;
    const QString serial = item ? item->text(1) : QString();
    m_refresh();
    int again = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (!serial.isEmpty() && m_list->topLevelItem(i)->text(1) == serial)
            again = i;
    }
    SelectRow(again);
}

void Tdeviceselectbox::ClearDevices()
{
    m_list->clear();
    m_cableList = m_cables.list(QStringLiteral("ttyUSB"));
}

void Tdeviceselectbox::AddDevice(const QString& caption, const QString& serial,
                                 const QString& description)
{
    QString usbId;
    QString port;
    for (const UsbSerialPorts::Port& cable : m_cableList) {
        if (cable.deviceSerial() == serial) {
            usbId = cable.usbId();
            port = cable.byId.isEmpty() ? cable.path : cable.byId;
        }
    }
    new QTreeWidgetItem(m_list, {caption, serial, description, usbId, port});
}

void Tdeviceselectbox::SelectRow(int row)
{
    m_list->clearSelection();
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    }
}

int Tdeviceselectbox::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void Tdeviceselectbox::OKButtonClick()
{
    done(SelectedRow() >= 0 ? QDialog::Accepted : QDialog::Rejected);
}

void Tdeviceselectbox::CancelButtonClick()
{
    reject();
}

void Tdeviceselectbox::ListView1DblClick()
{
    OKButtonClick();
}

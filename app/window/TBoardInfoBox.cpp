#include "TBoardInfoBox.h"

#include "TBoardState.h"
#include "TControls.h"
#include "TIdentification.h"
#include "TScanCoreNames.h"
#include "TZR5Record.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TBoardInfoBox::TBoardInfoBox(QWidget* parent)
    : QGroupBox("ZR5 Board Info", parent),
      m_userName(TControls::ReadOnlyEdit(this, "EditUserName", QString())),
      m_serialNumber(TControls::ReadOnlyEdit(this, "EditSerialNumber", QString(),
                                             "Serial Number readout from ZR5")),
      m_fpgaVersion(TControls::ReadOnlyEdit(this, "FPGAversion", QString(),
                                            "FPGA config (Sound Engine) version readout from ZR5")),
      m_firmwareVersion(
          TControls::ReadOnlyEdit(this, "EditFirmwareVersion", QString(),
                                  "AVR controller firmware version readout from ZR5")),
      m_scanDetected(TControls::List(this, "ComboBoxScanDetected", TScanCoreNames::All(), 1,
                                     "ScanCore  readout from ZR5"))
{
    setObjectName("BoardInfoBox");
    // A readout, never a choice.
    m_scanDetected->setEnabled(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(TControls::Label(this, "LabelUserName", "User Name"), 0, 0);
    layout->addWidget(m_userName, 0, 1, 1, 3);
    layout->addWidget(TControls::Label(this, "LabelSerialNumber", "Serial #"), 1, 0);
    layout->addWidget(m_serialNumber, 1, 1);
    layout->addWidget(TControls::Label(this, "LabelFirmwareVersion", "FW #"), 1, 2);
    layout->addWidget(m_firmwareVersion, 1, 3);
    layout->addWidget(TControls::Label(this, "LabelFPGAversion", "FPGA #"), 2, 0);
    layout->addWidget(m_fpgaVersion, 2, 1);
    layout->addWidget(TControls::Label(this, "LabelScanDetected", "Active Scan Core"), 3, 0);
    layout->addWidget(m_scanDetected, 3, 1, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
}

void TBoardInfoBox::ShowRecord(const TZR5Record* record, const TBoardState* state)
{
    m_record = record;
    connect(state, &TBoardState::Identified, this, &TBoardInfoBox::ShowIdentity);
}

void TBoardInfoBox::ShowIdentity()
{
    m_userName->setText(m_record->Owner);
    m_serialNumber->setText(TIdentification::SerialNumberText(*m_record));
    m_fpgaVersion->setText(m_record->FPGAversion);
    m_firmwareVersion->setText(TIdentification::FirmwareVersionText(*m_record));
    // Until a scan core is found the readout keeps what it shows. A number
    // the list has no item for shows an empty readout, not the old one.
    const int core = m_record->DetectedScanCore;
    if (core >= 0)
        m_scanDetected->setCurrentIndex(core < m_scanDetected->count() ? core : -1);
}

#pragma once

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class TBoardState;
struct TZR5Record;

// "ZR5 Board Info": what the last identification read from the board.
class TBoardInfoBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit TBoardInfoBox(QWidget* parent = nullptr);

    // From now on the readouts show the record each time identification
    // has written it.
    void ShowRecord(const TZR5Record* record, const TBoardState* state);

    QLineEdit* EditUserName() const { return m_userName; }
    QLineEdit* EditSerialNumber() const { return m_serialNumber; }
    QLineEdit* FPGAversion() const { return m_fpgaVersion; }
    QLineEdit* EditFirmwareVersion() const { return m_firmwareVersion; }
    QComboBox* ComboBoxScanDetected() const { return m_scanDetected; }

private:
    void ShowIdentity();

    const TZR5Record* m_record = nullptr;
    QLineEdit* m_userName;
    QLineEdit* m_serialNumber;
    QLineEdit* m_fpgaVersion;
    QLineEdit* m_firmwareVersion;
    QComboBox* m_scanDetected;
};

#pragma once

#include "UsbSerialPorts.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

// "Select USB Device": the attached cables, one row each; the connect flow
// fills it and opens the row the user confirms.
class Tdeviceselectbox : public QDialog
{
    Q_OBJECT

public:
    explicit Tdeviceselectbox(QWidget* parent = nullptr);

    QTreeWidget* ListView1() const { return m_list; }
    QPushButton* OKButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

    // Where the attached cables are looked up for their USB ids and stable
    // names, and watched; tests point it at a made-up tree.
    void SetCableRoots(const QString& sysfsRoot, const QString& devRoot);
    // Called while the dialog is open whenever a cable is plugged in or
    // pulled; it refills the list (ClearDevices, AddDevice). The row of the
    // same serial number stays selected.
    void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
    // Looks for a plugged or pulled cable; the dialog's timer calls it.
    void CheckCables();

    void ClearDevices();
    void AddDevice(const QString& caption, const QString& serial, const QString& description);
    void SelectRow(int row);
    // -1 when no row is selected.
    int SelectedRow() const;

    // Confirmed only with a row selected.
    void OKButtonClick();
    void CancelButtonClick();
    void ListView1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_label;
    QTreeWidget* m_list;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QTimer* m_cableTimer;
    UsbSerialPorts m_cables;
    QList<UsbSerialPorts::Port> m_cableList;
    QString m_cableSignature;
    std::function<void()> m_refresh;
};

#pragma once

#include "SnapshotChoices.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// "Snapshots": the saved sets, newest first, with "Compare with Board",
// "Restore" and "Close", and below them the last compare. It also asks the
// name of a new snapshot and confirms a restore over its compare list.
class TSnapshotsDialog : public QDialog, public SnapshotChoices
{
    Q_OBJECT

public:
    explicit TSnapshotsDialog(QWidget* parent = nullptr);

    std::optional<QString> SnapshotName() override;
    Choice ChooseSnapshot(const QStringList& labels) override;
    void ShowDifferences(const QStringList& lines) override;
    bool ConfirmRestore(const QStringList& lines) override;

    QListWidget* SetList() const { return m_sets; }
    QListWidget* DifferenceList() const { return m_differences; }

private:
    void Choose(Action action);
    // The set the user chose, as listed.
    QString ChosenLabel() const;

    QListWidget* m_sets;
    QListWidget* m_differences;
    QLabel* m_compareCaption;
    QPushButton* m_compare;
    QPushButton* m_restore;
    Action m_action = Action::Close;
};

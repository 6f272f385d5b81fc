#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the user chooses around snapshots: a name for a new one, which set
// to compare or restore, and whether a restore goes ahead once the
// differences are seen. The window asks with its dialog; tests script it.
class SnapshotChoices
{
public:
    enum class Action
    {
        Close,
        Compare,
        Restore,
    };
    struct Choice
    {
        Action action = Action::Close;
        // Position in the labels offered.
        int index = -1;
    };

    virtual ~SnapshotChoices() = default;

    // The name for a snapshot about to be saved (may be empty); nothing
    // when the user cancelled.
    virtual std::optional<QString> SnapshotName() = 0;
    // labels: the sets, newest first.
    virtual Choice ChooseSnapshot(const QStringList& labels) = 0;
    // The result of a compare, changed rows first; shown until the next one.
    virtual void ShowDifferences(const QStringList& lines) = 0;
    // The compare list before a restore; true when the user goes ahead.
    virtual bool ConfirmRestore(const QStringList& lines) = 0;
};

#pragma once

#include "TPageModel.h"

#include <QString>
#include <QStringList>

#include <functional>

class OperationHost;
class SnapshotChoices;
class TBackupSet;
class TBackupTransfer;
class TBoardImage;
class TZr5Com;

// "Save Snapshot" keeps what the pages hold as a named, time-stamped set
// beside the firmware update's backups; "Snapshots..." lists all of them,
// compares one with the board and writes one back. A restore always shows
// the compare first and writes non-volatile, like a page send.
class TSnapshots
{
public:
    // controlsToState: the preset controls into the preset tables, so that
    // a snapshot holds what the preset pages show. showPages: the pages
    // given were replaced and are to be shown again.
    TSnapshots(TZr5Com& com, TPageModel& pages, OperationHost& host, SnapshotChoices& choices,
               QString root, std::function<void()> controlsToState,
               std::function<void(TPageModel::Pages)> showPages);

    // The dialog that asks; tests put a scripted one in its place.
    void SetChoices(SnapshotChoices& choices) { m_choices = &choices; }
    // Where the compare's reads and the restore's writes record what the
    // board holds.
    void SetBoardImage(TBoardImage* image) { m_image = image; }

    void SaveSnapshotClick();
    void SnapshotsClick();

    // The rows of snapshot against the board's values read into board
    // (same layout), the rows that differ first; changed receives their
    // number.
    static QStringList CompareLines(const TBackupSet& snapshot, const TBackupSet& board,
                                    int* changed = nullptr);

private:
    // Records into the board image.
    TBackupTransfer Transfer() const;
    // Reads the board's values for the snapshot's rows; why not (already
    // on the console) when the board did not give them all, else empty.
    QString ReadBoard(const TBackupSet& snapshot, TBackupSet& board);
    // Why the board does not hold the snapshot (already on the console), or
    // empty when it does.
    QString Restore(const TBackupSet& snapshot, const QString& folder);

    TZr5Com& m_com;
    TPageModel& m_pages;
    OperationHost& m_host;
    SnapshotChoices* m_choices;
    QString m_root;
    std::function<void()> m_controlsToState;
    std::function<void(TPageModel::Pages)> m_showPages;
    TBoardImage* m_image = nullptr;
};

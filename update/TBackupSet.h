#pragma once

#include "TFileResult.h"
#include "TPageTable.h"
#include "TPresetTable.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The board's settings as one set: the organ, rotary and MIDI CC tables and
// the upper and lower presets, each in the format of its page file, kept
// together in a folder of its own named after the time it was taken. A set
// is written whole or not at all and never replaces an older one, so any
// earlier state of a board can be put back.
class TBackupSet
{
public:
    static constexpr auto kFolderPrefix = "zr5_backup_";

    // One set found on disk.
    struct Entry
    {
        QString folder;
        QDateTime taken;
        // The folder's name, for a list to show.
        QString name;
        // A snapshot the user saved from the pages, rather than a backup an
        // update took from the board; label is the name given to it.
        bool snapshot = false;
        QString label;
    };

    TBackupSet();

    TPageTable& organ() { return m_organ; }
    const TPageTable& organ() const { return m_organ; }
    TPageTable& rotary() { return m_rotary; }
    const TPageTable& rotary() const { return m_rotary; }
    TPageTable& midiCC() { return m_midiCC; }
    const TPageTable& midiCC() const { return m_midiCC; }
    TPresetTable& upperPresets() { return m_upper; }
    const TPresetTable& upperPresets() const { return m_upper; }
    TPresetTable& lowerPresets() { return m_lower; }
    const TPresetTable& lowerPresets() const { return m_lower; }

    // Whether the preset tables hold the entries that the preset files keep
    // as Dummy lines: true for a set just read from the board, false for one
    // read from disk, whose Dummy entries are not the board's.
    bool HoldsDummyEntries() const { return m_holdsDummyEntries; }
    void SetHoldsDummyEntries(bool holds) { m_holdsDummyEntries = holds; }

    // A snapshot is written with the file kSnapshotFile, which holds its name
    // (possibly empty); sets without it are backups an update took.
    static constexpr auto kSnapshotFile = "snapshot.txt";
    bool IsSnapshot() const { return m_snapshot; }
    const QString& Label() const { return m_label; }
    void SetSnapshot(const QString& label)
    {
        m_snapshot = true;
        m_label = label;
    }

    // Writes the five files into a new folder under root (created when
    // missing) named after taken. The files are written into a hidden
    // folder first and it is renamed only when all are complete. folder
    // receives the new set's path.
    TFileResult Write(const QString& root, const QDateTime& taken, QString* folder) const;
    // Replaces every table with the set's files; on failure the set is
    // left as it was. A set whose tables name a number outside their page
    // (a command, 0) or a parameter without a value is refused whole.
    TFileResult Read(const QString& folder);

    // A set is written onto the board as it stands, so a damaged or
    // hand-edited file must not reach it with a number that is no setting
    // of its page: 9999 would restart the board, the 99xx numbers reload it
    // or start its boot loader, and 0 or a negative number is no parameter.
    // Each table may hold the numbers its page owns, as an import accepts
    // them; the presets are kept by position and cannot name another
    // parameter, and rows without a number are never read or sent.
    // Returns how many rows break this and the first of them, with the path
    // of its file in folder (its bare name when folder is empty); empty when
    // none does.
    QString ForeignParameters(const QString& folder) const;

    // The complete sets under root, newest first.
    static QList<Entry> List(const QString& root);
    // Where sets go: the configured folder, else the user's data folder.
    static QString RootFolder(const QString& configured);

private:
    TPageTable m_organ;
    TPageTable m_rotary;
    TPageTable m_midiCC;
    TPresetTable m_upper;
    TPresetTable m_lower;
    bool m_holdsDummyEntries = false;
    bool m_snapshot = false;
    QString m_label;
};

#pragma once

#include "AvrUpdateView.h"
#include "Prompter.h"
#include "TBackupSet.h"
#include "TPageModel.h"
#include "TToolResult.h"

#include <QString>
#include <QStringList>

#include <functional>

class OperationHost;
class SoundPlayer;
class TBackupTransfer;
class TBoardImage;
class TConnection;
class TIdentification;
class TZr5Com;
struct TZR5Record;

// Updates the controller's flash and EEPROM through its boot loader with the
// programming tool. Before the board is touched, every value it holds is read
// and kept as a backup set on disk; the update does not go on without a
// complete one. The restore boxes (mirrored in the state record) choose what
// is sent back once the new firmware runs (the organ box brings the rotary
// page back with the organ page); any set can be put back later by
// RestoreFromBackupClick. A tool that does not end well stops the flow: the
// board then waits in its boot loader, and the next update flashes it again
// and restores from the set already taken.
class TAvrUpdate
{
public:
    // Below this the firmware cannot be asked to start its boot loader.
    static constexpr double kBootRequestVersion = 3.52;

    // A normal run over the boot loader takes well under a minute.
    static constexpr int kToolTimeoutMs = 5 * 60 * 1000;

    // Runs the tool and returns how it ended; portMap rewrites the value of
    // its "-P" option. The window's runner is TExternalTool.
    using ToolRunner =
        std::function<TToolResult(const QString& programPath, const QString& parameters,
                                  const std::function<QString(const QString& port)>& portMap)>;

    TAvrUpdate(TZr5Com& com, TZR5Record& record, OperationHost& host, Prompter& prompter,
               SoundPlayer& sound, TConnection& connection, TIdentification& identification,
               TPageModel& pages, AvrUpdateView& view, Prompter::FileRequest& openDialog);

    // programPath: the tool beside the program; fallback: the tool found on
    // the search path at start (empty when none).
    void SetToolPaths(const QString& programPath, const QString& fallback);
    void SetToolRunner(ToolRunner runner) { m_runner = std::move(runner); }
    // Where the backup sets go; created when missing. Empty: the user's
    // data folder.
    void SetBackupFolder(const QString& folder) { m_backupFolder = folder; }
    QString BackupRoot() const { return TBackupSet::RootFolder(m_backupFolder); }
    // What the board is known to hold: the backup and every restore record
    // what the board answered, and the flash makes all of it unknown.
    void SetBoardImage(TBoardImage* image) { m_image = image; }

    // "Update FW" and "Update AVR Firmware".
    void UpdateAVRClick();
    // "Restore from Backup...": writes a chosen set onto the board.
    void RestoreFromBackupClick();
    // Reads every value of the board into a new set; false (reported) when
    // the set is not complete.
    bool BackupBoardData();
    // Sends what the restore boxes choose from the set taken; false
    // (reported) when not every value was written.
    bool RestoreBoardData();

    // The tool's command line for this port and these files.
    static QString CommandLine(int comPort, const QString& flashFile, const QString& eepromFile);
    // The flash file's path with its extension replaced by ".eep".
    static QString EepromFileOf(const QString& flashFile);
    // Writes the set taken into a new folder and names it on the console;
    // false (reported) when it could not be written.
    bool WriteBackupSet();
    // The folder of the last set written or used.
    QString BackupSetFolder() const { return m_setFolder; }
    // Whether the last update stopped because its backup set could not be
    // written (a file fault, not the board's).
    bool BackupNotWritten() const { return m_backupNotWritten; }
    // Whether the last update left the board waiting in its boot loader.
    bool BoardLeftInBootLoader() const { return m_leftInBootLoader; }

private:
    bool ToolExists() const;
    TToolResult RunTool(const QString& parameters, const QString& cablePath);
    bool FilesAreValid(const QString& flashFile, const QString& eepromFile);
    // False (reported) when a ticked restore box names a page without rows.
    bool ChosenPagesHaveTables();
    bool ResumeFromBootLoader();
    void ShowSetInPages(TPageModel::Pages pages);
    // The pages the restore boxes choose.
    TPageModel::Pages RestoredPages() const;
    void ReportToolFailure(const TToolResult& result);
    // A transfer that records into the board image.
    TBackupTransfer Transfer() const;
    QString SetName() const;

    TZr5Com& m_com;
    TZR5Record& m_record;
    OperationHost& m_host;
    Prompter& m_prompter;
    SoundPlayer& m_sound;
    TConnection& m_connection;
    TIdentification& m_identification;
    TPageModel& m_pages;
    AvrUpdateView& m_view;
    Prompter::FileRequest& m_openDialog;
    QString m_programPath;
    QString m_fallback;
    QString m_backupFolder;
    ToolRunner m_runner;
    TBackupSet m_set;
    QString m_setFolder;
    bool m_leftInBootLoader = false;
    bool m_backupNotWritten = false;
    TBoardImage* m_image = nullptr;
};

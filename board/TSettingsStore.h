#pragma once

#include <QString>
#include <QStringList>

class Prompter;
class QSettings;
struct TWindowSettings;
struct TZR5Record;

// The user's settings kept between runs: one key of values, each read only
// when it is there and of its kind, so a damaged value costs only itself.
class TSettingsStore
{
public:
    static const QString kVersion; // "Version 4.10"

    // settings: the store (the registry key on Windows, a per-user file
    // elsewhere; tests pass one of their own).
    explicit TSettingsStore(QSettings& settings);

    static void SetDefaultSettings(TZR5Record& record, TWindowSettings& window,
                                   const QString& appPath);
    // The five page file paths of the defaults, nothing else.
    static void SetDefaultPageFiles(TZR5Record& record, const QString& appPath);
    // A page file that an earlier run stored and that has gone since gives
    // way to the page's default file. Returns the names (without folder) of
    // the files that were gone.
    static QStringList ReplaceMissingPageFiles(TZR5Record& record, const QString& appPath);
    // With reset the version is written and the restore options and page
    // file paths are replaced by the record's; without it that happens only
    // for another program version, after a warning box, or silently on the
    // first run (no version stored).
    //
    // Both return false when what they wrote did not reach the store (its
    // folder cannot be made, the disk is full): those values are gone at
    // the end of the run.
    bool LoadSettings(bool reset, TZR5Record& record, TWindowSettings& window,
                      Prompter* prompter = nullptr);
    bool SaveSettings(const TZR5Record& record, const TWindowSettings& window);
    // The line that tells the user the store took nothing.
    static QString NotSavedLine(const QSettings& settings);

    // Whether opening a USB-serial cable lowers the driver's latency timer
    // (key "SettingsLowLatency", 1 unless the user set it to 0). The program
    // never writes the key: it is the user's to set.
    bool LowLatency() const;

private:
    void ResetPart(const TZR5Record& record);
    // Writes what is pending; true when the store took it.
    bool Synced();
    bool ReadInt(const QString& name, int& value) const;
    bool ReadBool(const QString& name, bool& value) const;
    bool ReadString(const QString& name, QString& value) const;

    QSettings& m_settings;
};

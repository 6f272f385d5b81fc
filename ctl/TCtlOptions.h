#pragma once

#include <QString>
#include <QStringList>

class QCommandLineOption;
class QCommandLineParser;

// The command line of zr5ctl: one command with its arguments, and the
// options every command shares.
class TCtlOptions
{
public:
    // arguments[0] is the program itself.
    static TCtlOptions Parse(const QStringList& arguments);
    static QString HelpText();

    bool Ok() const { return m_error.isEmpty(); }
    const QString& Error() const { return m_error; }
    bool HelpRequested() const { return m_help; }
    bool VersionRequested() const { return m_version; }

    const QString& Command() const { return m_command; }
    // The command's own arguments, without the options.
    const QStringList& Arguments() const { return m_arguments; }

    const QString& Port() const { return m_port; }
    bool Simulate() const { return m_simulate; }
    bool Json() const { return m_json; }
    bool AssumeYes() const { return m_yes; }
    bool Verbose() const { return m_verbose; }
    bool NonVolatile() const { return m_nonVolatile; }
    const QString& Output() const { return m_output; }
    // The preset a preset page read selects first.
    int Preset() const { return m_preset; }
    // send: only the values that differ from the board's.
    bool Changed() const { return m_changed; }
    // update-firmware: the pages written back ("organ", "midicc", "presets").
    const QStringList& Restore() const { return m_restore; }
    // update-firmware: where the backup set goes; empty for the default.
    const QString& BackupDir() const { return m_backupDir; }

    // production, fuses, station: the ISP programmer's port (COM number or
    // device), every one given for station.
    const QString& Programmer() const
    {
        return m_programmers.isEmpty() ? m_none : m_programmers.last();
    }
    const QStringList& Programmers() const { return m_programmers; }
    // station: every --port given, paired with the programmers in order.
    const QStringList& Ports() const { return m_ports; }
    // production: the firmware file (flash; its ".eep" twin beside it).
    const QString& Firmware() const { return m_firmware; }
    const QString& Station() const { return m_station; }
    // Where the production log and the runs' folders lie; empty: the default.
    const QString& ProductionFolder() const { return m_productionFolder; }
    // The folder of the production files; empty: the working folder.
    const QString& FilesFolder() const { return m_filesFolder; }
    // update-firmware, production, fuses, station: the programming tool
    // (--tool or --avrdude); empty: "avrdude" beside zr5ctl, else on the PATH.
    const QString& Tool() const { return m_tool; }
    // With --simulate: the production commands' waits pass at once.
    bool SimulatedTime() const { return m_simulatedTime; }
    // station: the file of its programmers.
    const QString& Config() const { return m_config; }

private:
    static QList<QCommandLineOption> ProductionOptions();
    // False, with the error set, when they do not fit.
    bool ReadProductionOptions(const QCommandLineParser& parser);

    QString m_error;
    bool m_help = false;
    bool m_version = false;
    QString m_command;
    QStringList m_arguments;
    QString m_port;
    bool m_simulate = false;
    bool m_json = false;
    bool m_yes = false;
    bool m_verbose = false;
    bool m_nonVolatile = false;
    QString m_output;
    int m_preset = 0;
    QString m_none;
    QStringList m_programmers;
    QStringList m_ports;
    QString m_firmware = QStringLiteral("ZR5mk3_expander_b.hex");
    QString m_station;
    QString m_productionFolder;
    QString m_filesFolder;
    QString m_tool;
    QString m_config;
    bool m_simulatedTime = false;
    bool m_changed = false;
    QStringList m_restore{QStringLiteral("organ"), QStringLiteral("midicc"),
                          QStringLiteral("presets")};
    QString m_backupDir;
};

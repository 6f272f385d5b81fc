#pragma once

#include <QString>
#include <QStringList>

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
    // update-firmware: the programming tool to run; empty for the default.
    const QString& Avrdude() const { return m_avrdude; }

private:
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
    bool m_changed = false;
    QStringList m_restore{QStringLiteral("organ"), QStringLiteral("midicc"),
                          QStringLiteral("presets")};
    QString m_backupDir;
    QString m_avrdude;
};

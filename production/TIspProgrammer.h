#pragma once

#include "TToolResult.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class OperationHost;
class ProductionWindow;
class ProgrammingTool;
class TZr5Com;

// Programs the AVR controller through the DIAMEX ISP programmer with the
// programming tool: signature check with its log, fuses, then flash, EEPROM
// and lock bits. The tool's log takes the console's place, and three words
// in it tell a wrong port, a dead target and a hung programmer apart.
class TIspProgrammer
{
public:
    static const QString LogName;

    // toolProgramPath: the tool beside the program; its folder is the tool's
    // working directory, where the configuration and the log lie.
    TIspProgrammer(TZr5Com& com, OperationHost& host, ProductionWindow& window,
                   ProgrammingTool& tool, QString toolProgramPath);

    // The tool's parameters; port is the ISP port text as typed.
    // logFile: where the tool writes its log, relative to its working
    // directory or absolute (LogFileForTool).
    static QString SignatureCheckLine(const QString& port, const QString& logFile = LogName);
    static QString FuseLine(const QString& port);
    static QString FlashLine(const QString& port, const QString& flashFile,
                             const QString& eepromFile);
    static QString FuseRepairLine(const QString& port, const QString& logFile = LogName);
    // The flash file's name with its extension replaced by ".eep" (added
    // when it has none).
    static QString EepromFileName(const QString& flashFile);

    // True when the controller was programmed. The files are looked up in
    // the working directory; a missing one counts a FileErr, a tool failure
    // (found in the log or told by the tool's ending) counts nothing. A port
    // text that names no port stops before the tool runs.
    bool IspProgram(const QString& flashFile, const QString& port);

    // Runs the tool hidden with parameters that ask for the log; when the
    // log was written its lines replace the console's. False when no log.
    // result, when given, receives how the tool ended.
    bool RunWithLog(const QString& parameters, TToolResult* result = nullptr);

    // The port text checked (TDiamexPort::CheckedPort); writes the error line
    // and gives empty when it names no port.
    QString CheckedPort(const QString& port);

    const QString& ProgramPath() const { return m_programPath; }
    // The folder of one production run's files: its log goes there, so that
    // runs side by side never share one. Empty: beside the tool.
    void SetRunFolder(const QString& folder) { m_runFolder = folder; }
    const QString& RunFolder() const { return m_runFolder; }
    // The log in the run's folder; else beside the tool, or, when the tool's
    // folder cannot be written (the installed program), in a folder of this
    // program's run.
    QString LogPath() const;
    // The log as the command lines name it: "avrdude.log" beside the tool,
    // else its full path.
    QString LogFileForTool() const;

private:
    // How the tool, in its own working directory, finds a file of the
    // working directory: by name when the two folders are one.
    QString NameForTool(const QString& name) const;
    QString ToolDirectory() const;

    TZr5Com& m_com;
    OperationHost& m_host;
    ProductionWindow& m_window;
    ProgrammingTool& m_tool;
    QString m_programPath;
    QString m_runFolder;
    mutable std::unique_ptr<QTemporaryDir> m_logFolder;
};

#include "TIspProgrammer.h"

#include "OperationHost.h"
#include "ProductionWindow.h"
#include "ProgrammingTool.h"
#include "TDiamexPort.h"
#include "TExternalTool.h"
#include "TZr5Com.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

const QString TIspProgrammer::LogName = QStringLiteral("avrdude.log");

namespace {
const QString kToolHead = QStringLiteral("-C \"avrdude.conf\" -pm644p -cstk500v2 ");

QStringList LinesOf(const QByteArray& bytes)
{
    QStringList lines = QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'));
    // A final line break ends the last line; it opens no new one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

struct LogWord
{
    // Any of them tells the failure; avrdude 7 no longer writes "ser_open"
    // when the port cannot be opened.
    std::initializer_list<const char*> words;
    const char* errorLine;
};

// In the order their error lines are written.
const LogWord kLogWords[] = {
    {{"ser_open", "cannot open port", "unable to open programmer"},
     "##### Error: AVRdude COM. Is DIAMEX port# correct?"},
    {{"failed"}, "##### Error: AVRdude device. Is CONF_DIS JP5 set?"},
    {{"timeout"}, "##### Error: AVRdude timeout. Unplug DIAMEX from USB and reconnect."},
};

bool Contains(const QString& text, const LogWord& row)
{
    for (const char* word : row.words) {
        if (text.contains(QLatin1String(word), Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString LastNonEmpty(const QStringList& lines)
{
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->trimmed().isEmpty())
            return it->trimmed();
    }
    return {};
}
} // namespace

TIspProgrammer::TIspProgrammer(TZr5Com& com, OperationHost& host, ProductionWindow& window,
                               ProgrammingTool& tool, QString toolProgramPath)
    : m_com(com), m_host(host), m_window(window), m_tool(tool),
      m_programPath(std::move(toolProgramPath))
{
}

QString TIspProgrammer::SignatureCheckLine(const QString& port, const QString& logFile)
{
    return kToolHead + QStringLiteral("-B100 -P COM") + port + QStringLiteral(" -n -q -l \"") +
           TExternalTool::QuoteInside(logFile) + QStringLiteral("\"");
}

QString TIspProgrammer::FuseLine(const QString& port)
{
    return kToolHead + QStringLiteral("-B100 -P COM") + port +
           QStringLiteral(" -V -q -U lfuse:w:0xf7:m -U hfuse:w:0xd2:m -U efuse:w:0xfc:m");
}

QString TIspProgrammer::FlashLine(const QString& port, const QString& flashFile,
                                  const QString& eepromFile)
{
    return kToolHead + QStringLiteral("-B2 -P COM") + port + QStringLiteral(" -U flash:w:\"") +
           TExternalTool::QuoteInside(flashFile) + QStringLiteral("\":i -U eeprom:w:\"") +
           TExternalTool::QuoteInside(eepromFile) + QStringLiteral("\":i -U lock:w:0xef:m");
}

QString TIspProgrammer::FuseRepairLine(const QString& port, const QString& logFile)
{
    return kToolHead + QStringLiteral("-B100 -P COM") + port +
           QStringLiteral(" -V -q -U lfuse:w:0xf7:m -U hfuse:w:0xd2:m -U efuse:w:0xfc:m -U "
                          "lock:w:0xef:m  -l \"") +
           TExternalTool::QuoteInside(logFile) + QStringLiteral("\"");
}

QString TIspProgrammer::EepromFileName(const QString& flashFile)
{
    const qsizetype dot = flashFile.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash =
        std::max(flashFile.lastIndexOf(QLatin1Char('/')), flashFile.lastIndexOf(QLatin1Char('\\')));
    const QString stem = dot > slash ? flashFile.left(dot) : flashFile;
    return stem + QStringLiteral(".eep");
}

QString TIspProgrammer::ToolDirectory() const
{
    return QFileInfo(m_programPath).absolutePath();
}

QString TIspProgrammer::LogPath() const
{
    if (!m_runFolder.isEmpty())
        return QDir(m_runFolder).filePath(LogName);
    if (QFileInfo(ToolDirectory()).isWritable())
        return QDir(ToolDirectory()).filePath(LogName);
    // The installed program lies in a system folder: the log goes into a
    // folder of this run, removed with it.
    if (!m_logFolder)
        m_logFolder = std::make_unique<QTemporaryDir>();
    return QDir(m_logFolder->path()).filePath(LogName);
}

QString TIspProgrammer::LogFileForTool() const
{
    const QString path = LogPath();
    if (QFileInfo(path).absolutePath() == ToolDirectory())
        return LogName;
    return QDir::toNativeSeparators(path);
}

QString TIspProgrammer::NameForTool(const QString& name) const
{
    const QDir work = QDir::current();
    const QString toolDir = QDir(ToolDirectory()).canonicalPath();
    if (!toolDir.isEmpty() && work.canonicalPath() == toolDir && QFileInfo(name).isRelative())
        return name;
    return QDir::toNativeSeparators(work.absoluteFilePath(name));
}

QString TIspProgrammer::CheckedPort(const QString& port)
{
    const QString checked = TDiamexPort::CheckedPort(port);
    if (checked.isEmpty())
        m_host.ConsoleLine(QStringLiteral("##### Error: DIAMEX COM Port \"%1\" is no port number "
                                          "or serial device - AVRdude not started")
                               .arg(port));
    return checked;
}

bool TIspProgrammer::RunWithLog(const QString& parameters, TToolResult* result)
{
    // A log of an earlier run must not stand in for one this run did not write.
    QFile::remove(LogPath());
    TToolResult ended = m_tool.RunExternalTool(m_programPath, parameters, true);
    QFile log(LogPath());
    const bool written = log.open(QIODevice::ReadOnly);
    if (!written) {
        m_host.ConsoleLine(QStringLiteral("##### Error: AVRdude log not created"));
    } else {
        const QStringList lines = LinesOf(log.readAll());
        m_window.ReplaceConsole(lines);
        // The hidden tool's output is dropped; its log tells the last word.
        if (ended.lastLine.isEmpty())
            ended.lastLine = LastNonEmpty(lines);
    }
    if (result)
        *result = ended;
    return written;
}

bool TIspProgrammer::IspProgram(const QString& flashFile, const QString& port)
{
    const QDir work = QDir::current();
    if (!QFileInfo(work.filePath(flashFile)).isFile()) {
        m_host.ConsoleLine(QStringLiteral("##### Error: HEX flash file not found"));
        m_com.SetError(TErrorKind::FileErr);
        return false;
    }
    const QString eepromFile = EepromFileName(flashFile);
    if (!QFileInfo(work.filePath(eepromFile)).isFile()) {
        m_host.ConsoleLine(QStringLiteral("##### Error: EEPROM file not found"));
        m_com.SetError(TErrorKind::FileErr);
        return false;
    }
    const QString checkedPort = CheckedPort(port);
    if (checkedPort.isEmpty())
        return false;

    m_host.FlashBusyLed();
    m_host.WaitMs(50);
    if (m_host.CancelRequested())
        return false;

    // A device path is no COM number.
    m_host.ConsoleLine((checkedPort.startsWith(QLatin1Char('/'))
                            ? QStringLiteral("Programming with DIAMEX ISP on ")
                            : QStringLiteral("Programming with DIAMEX ISP on COM ")) +
                       checkedPort);
    m_host.ConsoleLine(QStringLiteral("Flash ´file: ") + flashFile);
    m_host.ConsoleLine(QStringLiteral("EEPROM file: ") + eepromFile);
    m_window.ProcessMessages();

    TToolResult signature;
    RunWithLog(SignatureCheckLine(checkedPort, LogFileForTool()), &signature);
    if (m_host.CancelRequested())
        return false;

    // Without a log the words are looked for in what the console held.
    const QString text = m_window.ConsoleText();
    bool found[std::size(kLogWords)] = {};
    bool anyFound = false;
    for (std::size_t i = 0; i < std::size(kLogWords); ++i) {
        found[i] = Contains(text, kLogWords[i]);
        anyFound = anyFound || found[i];
    }
    for (std::size_t i = 0; i < std::size(kLogWords); ++i) {
        if (found[i])
            m_host.ConsoleLine(QString::fromLatin1(kLogWords[i].errorLine));
    }
    if (anyFound)
        return false;

    // Each step only after the one before went through: fuses written
    // after a failed check, or a flash after failed fuses, could leave the
    // controller unable to run.
    QString failure = signature.FailureLine();
    if (failure.isEmpty())
        failure = m_tool.RunExternalTool(m_programPath, FuseLine(checkedPort), true).FailureLine();
    if (failure.isEmpty() && !m_host.CancelRequested())
        failure =
            m_tool
                .RunExternalTool(
                    m_programPath,
                    FlashLine(checkedPort, NameForTool(flashFile), NameForTool(eepromFile)), false)
                .FailureLine();
    if (m_host.CancelRequested())
        return false;
    if (!failure.isEmpty()) {
        m_host.ConsoleLine(failure);
        return false;
    }
    return true;
}

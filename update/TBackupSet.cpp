#include "TBackupSet.h"

#include "TDecimal.h"
#include "TPageCheck.h"
#include "TPageFilePaths.h"
#include "TPageTableFile.h"
#include "TPresetFile.h"
#include "TTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>

namespace {
const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

QRegularExpression folderPattern()
{
    static const QRegularExpression re(QString::fromLatin1(TBackupSet::kFolderPrefix) +
                                       QStringLiteral("(\\d{8}-\\d{6}-\\d{3})(?:-(\\d+))?$"));
    return re;
}

QStringList fileNames()
{
    return {QString::fromLatin1(TPageFilePaths::organFileName),
            QString::fromLatin1(TPageFilePaths::rotaryFileName),
            QString::fromLatin1(TPageFilePaths::midiCCFileName),
            QString::fromLatin1(TPageFilePaths::upperFileName),
            QString::fromLatin1(TPageFilePaths::lowerFileName)};
}

// Newest first; two sets of the same millisecond by their number.
bool newerThan(const TBackupSet::Entry& a, const TBackupSet::Entry& b)
{
    if (a.taken != b.taken)
        return a.taken > b.taken;
    const auto number = [](const QString& name) {
        return folderPattern().match(name).captured(2).toInt();
    };
    return number(a.name) > number(b.name);
}

// The snapshot's name, one line of UTF-8; nothing when the set is no
// snapshot.
std::optional<QString> readLabel(const QDir& set)
{
    QFile file(set.filePath(QString::fromLatin1(TBackupSet::kSnapshotFile)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')).constFirst().trimmed();
}

} // namespace

TBackupSet::TBackupSet()
    : m_organ(0, 0), m_rotary(0, 0), m_midiCC(0, 0), m_upper(TPresetTable::Side::Upper),
      m_lower(TPresetTable::Side::Lower)
{
    // A set copied from the pages, and the pages restored from a set, keep
    // the pages' ranges.
    TPageCheck::ConfineToPage(m_organ, TPageCheck::Page::Organ);
    TPageCheck::ConfineToPage(m_rotary, TPageCheck::Page::Rotary);
    TPageCheck::ConfineToPage(m_midiCC, TPageCheck::Page::MidiCC);
}

QString TBackupSet::RootFolder(const QString& configured)
{
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

TFileResult TBackupSet::Write(const QString& root, const QDateTime& taken, QString* folder) const
{
    if (root.isEmpty() || !QDir().mkpath(root))
        return TFileResult::failure(QStringLiteral("No folder for backups: ") +
                                    QDir::toNativeSeparators(root));
    QDir rootDir(root);
    const QString stem = QString::fromLatin1(kFolderPrefix) + taken.toString(kTimeFormat);
    QString name = stem;
    for (int n = 2; rootDir.exists(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n);

    const QString partial = rootDir.filePath(QLatin1Char('.') + name + QStringLiteral(".partial"));
    QDir(partial).removeRecursively();
    if (!QDir().mkpath(partial))
        return TFileResult::failure(QStringLiteral("Cannot create ") +
                                    QDir::toNativeSeparators(partial));
    const QStringList names = fileNames();
    const QDir partialDir(partial);
    const TFileResult results[] = {
        TPageTableFile::write(partialDir.filePath(names.at(0)), m_organ.WithoutForeignRows()),
        TPageTableFile::write(partialDir.filePath(names.at(1)), m_rotary.WithoutForeignRows()),
        TPageTableFile::write(partialDir.filePath(names.at(2)), m_midiCC.WithoutForeignRows()),
        TPresetFile::write(partialDir.filePath(names.at(3)), m_upper),
        TPresetFile::write(partialDir.filePath(names.at(4)), m_lower),
    };
    for (const TFileResult& result : results) {
        if (!result.ok()) {
            QDir(partial).removeRecursively();
            return result;
        }
    }
    if (m_snapshot) {
        // A name is one line: a line break typed into it would end it early.
        QString label = m_label;
        label.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        const TFileResult written = TTextFile::writeBytes(
            partialDir.filePath(QString::fromLatin1(kSnapshotFile)), label.toUtf8() + "\n");
        if (!written.ok()) {
            QDir(partial).removeRecursively();
            return written;
        }
    }
    const QString complete = rootDir.filePath(name);
    if (!rootDir.rename(partial, complete)) {
        QDir(partial).removeRecursively();
        return TFileResult::failure(QStringLiteral("Cannot name the backup folder ") +
                                    QDir::toNativeSeparators(complete));
    }
    if (folder)
        *folder = complete;
    return TFileResult::success();
}

QString TBackupSet::ForeignParameters(const QString& folder) const
{
    const QStringList names = fileNames();
    const QPair<const TPageTable*, TPageCheck::Page> tables[] = {
        {&m_organ, TPageCheck::Page::Organ},
        {&m_rotary, TPageCheck::Page::Rotary},
        {&m_midiCC, TPageCheck::Page::MidiCC}};
    int foreign = 0;
    QString first;
    for (int t = 0; t < 3; ++t) {
        const auto& [table, page] = tables[t];
        const TPageCheck::Range range = TPageCheck::ParameterRange(page);
        for (int row = 1; row <= table->dataRowCount(); ++row) {
            // The table's own range already hides such a row as no parameter.
            const std::optional<int> number =
                TDecimal::parse(table->cell(TPageTable::numberColumn, row));
            if (!number || range.contains(*number))
                continue;
            if (foreign++ == 0)
                first =
                    QStringLiteral("%1, line %2: parameter %3 (%4 settings are %5 to %6)")
                        .arg(folder.isEmpty() ? names.at(t) : QDir(folder).filePath(names.at(t)))
                        .arg(row + 1)
                        .arg(*number)
                        .arg(TPageCheck::PageName(page))
                        .arg(range.low)
                        .arg(range.high);
        }
    }
    if (foreign == 0)
        return QString();
    return (foreign == 1
                ? QStringLiteral("1 row of the set names no setting of its page")
                : QStringLiteral("%1 rows of the set name no setting of their page").arg(foreign)) +
           QStringLiteral(", the first ") + first;
}

TFileResult TBackupSet::Read(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = fileNames();
    TBackupSet read;
    // A page without a table file at the time of the backup was written as
    // an empty file: it holds no values.
    const auto readTable = [&dir](const QString& name, TPageTable& table) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0) {
            table = TPageTable(0, 0);
            return TFileResult::success();
        }
        // Read as the file stands, so that a foreign row is refused by name
        // below rather than passed over.
        TPageTable file(0, 0);
        const TFileResult result = TPageTableFile::read(path, file);
        if (result.ok())
            table = file;
        return result;
    };
    const TFileResult results[] = {
        readTable(names.at(0), read.m_organ),
        readTable(names.at(1), read.m_rotary),
        readTable(names.at(2), read.m_midiCC),
        TPresetFile::read(dir.filePath(names.at(3)), read.m_upper),
        TPresetFile::read(dir.filePath(names.at(4)), read.m_lower),
    };
    for (const TFileResult& result : results) {
        if (!result.ok())
            return result;
        // A preset file cut short would be restored partly from zeros.
        if (!result.warnings().isEmpty())
            return TFileResult::failure(result.warnings().constFirst());
    }
    if (const QString foreign = read.ForeignParameters(folder); !foreign.isEmpty())
        return TFileResult::failure(foreign + QStringLiteral("; nothing of the set is used"));
    const QPair<const TPageTable*, QString> tables[] = {
        {&read.m_organ, names.at(0)}, {&read.m_rotary, names.at(1)}, {&read.m_midiCC, names.at(2)}};
    // A parameter row without a value would be restored as 0.
    for (const auto& [table, name] : tables) {
        for (int row = 1; row <= table->dataRowCount(); ++row) {
            if (table->ParameterNumberOf(row) &&
                !TDecimal::parse(table->cell(TPageTable::valueColumn, row)))
                return TFileResult::failure(
                    QStringLiteral("%1, line %2: no value").arg(dir.filePath(name)).arg(row + 1));
        }
    }
    read.m_holdsDummyEntries = false;
    if (const std::optional<QString> label = readLabel(dir))
        read.SetSnapshot(*label);
    *this = read;
    return TFileResult::success();
}

QList<TBackupSet::Entry> TBackupSet::List(const QString& root)
{
    QList<Entry> sets;
    const QDir rootDir(root);
    if (root.isEmpty() || !rootDir.exists())
        return sets;
    const QStringList names = fileNames();
    for (const QString& name : rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = folderPattern().match(name);
        if (!m.hasMatch() || m.capturedStart() != 0)
            continue;
        const QDir set(rootDir.filePath(name));
        bool complete = true;
        for (const QString& file : names)
            complete = complete && set.exists(file);
        if (!complete)
            continue;
        Entry entry{set.path(), QDateTime::fromString(m.captured(1), kTimeFormat), name};
        if (const std::optional<QString> label = readLabel(set)) {
            entry.snapshot = true;
            entry.label = *label;
        }
        sets.append(entry);
    }
    std::sort(sets.begin(), sets.end(), newerThan);
    return sets;
}

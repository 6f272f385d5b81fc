/*
 * Saves the current pages as a snapshot set under m_root, lists the saved sets, and compares or
 * restores a chosen one against a connected board. SnapshotsClick drives the list: it reads the
 * chosen set from disk, reads the board through ReadBoard, builds the compare with CompareLines,
 * and either shows it or confirms and calls Restore. Each read or send uses a fresh
 * TBackupTransfer from Transfer that carries m_image. Only a successful restore copies the set
 * into m_pages and shows the pages again.
 */
#include "TSnapshots.h"

#include "OperationHost.h"
#include "SnapshotChoices.h"
#include "TBackupSet.h"
#include "TBackupTransfer.h"
#include "TBoardImage.h"
#include "TDecimal.h"
#include "TPresetFile.h"
#include "TZr5Com.h"

#include <QDateTime>
#include <QDir>

namespace {
// Every page a set covers; a restore sends and shows all five.
const TPageModel::Pages kAllPages = TPageModel::OrganPage | TPageModel::RotaryPage |
                                    TPageModel::MidiCCPage | TPageModel::UpperPage |
                                    TPageModel::LowerPage;

// The timestamp to the second, three spaces, the kind, and then the set's own label when it has
// one; the console version collapses these spaces.
QString setLabel(const TBackupSet::Entry& entry)
{
    QString label =
        entry.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
        (entry.snapshot ? QStringLiteral("   Snapshot") : QStringLiteral("   Update backup"));
    if (!entry.label.isEmpty())
        label += QStringLiteral("   ") + entry.label;
    return label;
}

// What "Organ 5 Vol" gives with snapshot "3": against board "3" it is "Organ 5 Vol: 3", and
// against board "4" it is "Organ 5 Vol: board 4, snapshot 3".
QString valueLine(const QString& what, const QString& snapshot, const QString& board)
{
    if (snapshot == board)
        return what + QStringLiteral(": ") + snapshot;
    return what + QStringLiteral(": board ") + board + QStringLiteral(", snapshot ") + snapshot;
}
} // namespace

TSnapshots::TSnapshots(TZr5Com& com, TPageModel& pages, OperationHost& host,
                       SnapshotChoices& choices, QString root,
                       std::function<void()> controlsToState,
                       std::function<void(TPageModel::Pages)> showPages)
    : m_com(com), m_pages(pages), m_host(host), m_choices(&choices), m_root(std::move(root)),
      m_controlsToState(std::move(controlsToState)), m_showPages(std::move(showPages))
{
}

void TSnapshots::SaveSnapshotClick()
{
    // Only a missing name cancels; an empty name is still saved.
    const std::optional<QString> name = m_choices->SnapshotName();
    if (!name) {
        m_host.ReportCancelled();
        return;
    }
    m_host.ConsoleLine(QStringLiteral("Saving snapshot..."));
    // Takes the controls' values into the page model first, so the set holds what the controls
    // show.
    if (m_controlsToState)
        m_controlsToState();
    TBackupSet set;
    set.organ() = m_pages.organ();
    set.rotary() = m_pages.rotary();
    set.midiCC() = m_pages.midiCC();
    set.upperPresets() = m_pages.upperPresets();
    set.lowerPresets() = m_pages.lowerPresets();
    set.SetSnapshot(name->trimmed());
    // A snapshot that could never be written back is not kept.
    if (const QString foreign = set.ForeignParameters(QString()); !foreign.isEmpty()) {
        m_host.ConsoleLine(QStringLiteral("##### Error: Snapshot not saved: ") + foreign);
        return;
    }
    QString folder;
    // folder receives the folder the set was written to, which is reported below.
    const TFileResult written = set.Write(m_root, QDateTime::currentDateTime(), &folder);
    if (!written.ok()) {
        m_host.ConsoleLine(QStringLiteral("##### Error: Snapshot not saved: ") + written.message());
        return;
    }
    m_host.ConsoleLine(QStringLiteral("Snapshot: ") + QDir::toNativeSeparators(folder));
    m_host.ReportDone();
}

void TSnapshots::SnapshotsClick()
{
    // Clears a cancel left from an earlier run, so it cannot stop this one.
    m_host.SetCancelFlag(0);
    // A compare from an earlier visit may no longer be what the board holds.
    m_choices->ShowDifferences({});
    // The list is built again on each pass, so a set saved or removed meanwhile shows. The loop
    // ends on Close, on an index outside the list, or after a successful restore.
    for (;;) {
        const QList<TBackupSet::Entry> sets = TBackupSet::List(m_root);
        QStringList labels;
        for (const TBackupSet::Entry& entry : sets)
            labels << setLabel(entry);
        const SnapshotChoices::Choice choice = m_choices->ChooseSnapshot(labels);
        if (choice.action == SnapshotChoices::Action::Close || choice.index < 0 ||
            choice.index >= sets.size())
            return;
        const TBackupSet::Entry& entry = sets.at(choice.index);
        TBackupSet snapshot;
        const TFileResult read = snapshot.Read(entry.folder);
        if (!read.ok()) {
            m_host.ConsoleLine(read.consoleText());
            m_choices->ShowDifferences({read.message()});
            continue;
        }
        // A compare or restore that cannot start keeps the user at the list,
        // with the reason where the compare would have been.
        if (!m_com.Connected()) {
            m_host.ConsoleLine(QStringLiteral("##### Error: Not connected!"));
            m_choices->ShowDifferences({QStringLiteral("Not connected!")});
            continue;
        }
        // Cleared again before each board read, since a cancelled compare leaves the flag set.
        m_host.SetCancelFlag(0);
        m_host.ConsoleLine(QStringLiteral("Comparing ") + setLabel(entry).simplified() +
                           QStringLiteral(" with the board..."));
        TBackupSet board;
        const QString notRead = ReadBoard(snapshot, board);
        if (!notRead.isEmpty()) {
            m_choices->ShowDifferences({notRead});
            continue;
        }
        int changed = 0;
        // changed counts only the differing lines, while lines.size() counts every compared value.
        const QStringList lines = CompareLines(snapshot, board, &changed);
        m_host.ConsoleLine(
            QStringLiteral("%1 of %2 values differ from the board").arg(changed).arg(lines.size()));
        if (choice.action == SnapshotChoices::Action::Compare) {
            m_choices->ShowDifferences(lines);
            m_host.ReportDone();
            continue;
        }
        // A declined restore counts as cancelled but keeps the list open.
        if (!m_choices->ConfirmRestore(lines)) {
            m_host.ReportCancelled();
            continue;
        }
        const QString notRestored = Restore(snapshot, entry.folder);
        // Only a restore that returns no message closes the list; otherwise its reason shows where
        // the compare was.
        if (notRestored.isEmpty())
            return;
        m_choices->ShowDifferences({notRestored});
    }
}

// Built fresh for each read or send, with the board image set, so values confirmed by the board
// reach that image.
TBackupTransfer TSnapshots::Transfer() const
{
    TBackupTransfer transfer(m_com, m_host);
    transfer.SetBoardImage(m_image);
    return transfer;
}

QString TSnapshots::ReadBoard(const TBackupSet& snapshot, TBackupSet& board)
{
    // The board is read with the snapshot's organ, rotary and MIDI CC tables as layout.
    // CompareLines reads the board's value at the snapshot's row number, so the two must share
    // rows.
    TPageModel layout;
    layout.organ() = snapshot.organ();
    layout.rotary() = snapshot.rotary();
    layout.midiCC() = snapshot.midiCC();
    const TBackupTransfer::Result read = Transfer().ReadBoard(layout, board);
    // An empty result means the board was read in full. Cancelled returns its own message, and
    // NoReply falls through to name the parameter that went unanswered.
    switch (read.outcome) {
    case TBackupTransfer::Outcome::Complete:
        return {};
    case TBackupTransfer::Outcome::Cancelled:
        m_host.ReportCancelled();
        return QStringLiteral("Compare cancelled, the board was not changed");
    case TBackupTransfer::Outcome::NoReply:
        break;
    }
    const QString error =
        QStringLiteral("No reply from the board for parameter %1, the board was not changed")
            .arg(read.parameter);
    m_host.ConsoleLine(QStringLiteral("##### Error: ") + error);
    return error;
}

QString TSnapshots::Restore(const TBackupSet& snapshot, const QString& folder)
{
    m_host.ConsoleLine(QStringLiteral("Writing ") + QDir::toNativeSeparators(folder) +
                       QStringLiteral(" to the board"));
    // The marks are recounted once, against the restored pages.
    const TBoardImage::Hold hold(m_image);
    const TBackupTransfer::Result sent = Transfer().SendToBoard(snapshot, kAllPages);
    const QString counts =
        QStringLiteral("%1 of %2 values restored").arg(sent.values).arg(sent.total);
    // On cancel or no reply the pages are left as they were, even though some values may already
    // have been sent, as the counts report.
    switch (sent.outcome) {
    case TBackupTransfer::Outcome::Complete:
        break;
    case TBackupTransfer::Outcome::Cancelled:
        m_host.ReportCancelled();
        m_host.ConsoleLine(QStringLiteral("##### Warning: ") + counts);
        return QStringLiteral("Restore cancelled: ") + counts;
    case TBackupTransfer::Outcome::NoReply: {
        const QString error =
            QStringLiteral("No reply from the board for parameter %1: ").arg(sent.parameter) +
            counts;
        m_host.ConsoleLine(QStringLiteral("##### Error: ") + error);
        return error;
    }
    }
    m_host.ConsoleLine(counts);
    // What the board now holds is what the pages show.
    m_pages.organ() = snapshot.organ();
    m_pages.rotary() = snapshot.rotary();
    m_pages.midiCC() = snapshot.midiCC();
    // Entries a set on disk does not hold stay as the pages had them.
    TBackupTransfer::TakeHeldEntries(snapshot, snapshot.upperPresets(), m_pages.upperPresets());
    TBackupTransfer::TakeHeldEntries(snapshot, snapshot.lowerPresets(), m_pages.lowerPresets());
    // The pages are shown again only after the model holds the restored values.
    if (m_showPages)
        m_showPages(kAllPages);
    m_host.ReportDone();
    // The empty message tells SnapshotsClick the restore succeeded.
    return {};
}

// Returns the differing lines first and the matching ones after, and stores their count in changed
// when it is given. For example, one differing organ value among ten compared gives changed 1 and
// ten lines.
QStringList TSnapshots::CompareLines(const TBackupSet& snapshot, const TBackupSet& board,
                                     int* changed)
{
    QStringList differ;
    QStringList same;
    const auto add = [&](const QString& what, const QString& ours, const QString& theirs) {
        (ours == theirs ? same : differ) << valueLine(what, ours, theirs);
    };
    const QPair<const TPageTable*, const TPageTable*> tables[] = {
        {&snapshot.organ(), &board.organ()},
        {&snapshot.rotary(), &board.rotary()},
        {&snapshot.midiCC(), &board.midiCC()}};
    const QString pageNames[] = {QStringLiteral("Organ"), QStringLiteral("Rotary"),
                                 QStringLiteral("MIDI CC")};
    for (int t = 0; t < 3; ++t) {
        const TPageTable& ours = *tables[t].first;
        const TPageTable& theirs = *tables[t].second;
        // Rows without a parameter number or a parseable value are skipped, so they are neither
        // compared nor counted.
        for (int row = 1; row <= ours.dataRowCount(); ++row) {
            const std::optional<int> number = ours.ParameterNumberOf(row);
            const std::optional<qint32> value =
                TDecimal::parse(ours.cell(TPageTable::valueColumn, row));
            if (!number || !value)
                continue;
            const QString what = pageNames[t] + QLatin1Char(' ') + QString::number(*number) +
                                 QLatin1Char(' ') + ours.cell(TPageTable::nameColumn, row);
            // The snapshot's value is parsed and printed again, while the board's cell is only
            // trimmed; the two are then compared as text.
            add(what.trimmed(), QString::number(*value),
                theirs.cell(TPageTable::valueColumn, row).trimmed());
        }
    }
    const QPair<const TPresetTable*, const TPresetTable*> presets[] = {
        {&snapshot.upperPresets(), &board.upperPresets()},
        {&snapshot.lowerPresets(), &board.lowerPresets()}};
    for (const auto& [ours, theirs] : presets) {
        const QString side = ours->side() == TPresetTable::Side::Upper ? QStringLiteral("Upper ")
                                                                       : QStringLiteral("Lower ");
        // Entries the snapshot does not hold are skipped, just as a restore leaves them alone.
        for (int i = 0; i < TPresetTable::entryCount; ++i) {
            if (!TBackupTransfer::Holds(snapshot, *ours, i))
                continue;
            add(side + QString::number(ours->parameterOf(i)) + QLatin1Char(' ') +
                    TPresetFile::entryName(ours->side(), i),
                QString::number(ours->at(i)), QString::number(theirs->at(i)));
        }
    }
    if (changed)
        *changed = static_cast<int>(differ.size());
    return differ + same;
}

#include "TBackupTransfer.h"

#include "OperationHost.h"
#include "TBackupSet.h"
#include "TBoardImage.h"
#include "TDecimal.h"
#include "TPresetFile.h"
#include "TZr5Com.h"

namespace {
constexpr int kTries = 2;

int countParameters(const TPageTable& table, bool withValue = false)
{
    int n = 0;
    for (int row = 1; row <= table.dataRowCount(); ++row)
        n += table.ParameterNumberOf(row) &&
                     (!withValue || TDecimal::parse(table.cell(TPageTable::valueColumn, row)))
                 ? 1
                 : 0;
    return n;
}
} // namespace

TBackupTransfer::TBackupTransfer(TZr5Com& com, OperationHost& host) : m_com(com), m_host(host) {}

std::optional<int> TBackupTransfer::ReadValue(int number)
{
    const QString head = QString::number(number) + QLatin1Char('=');
    for (int attempt = 0; attempt < kTries; ++attempt) {
        m_com.AskParam(number);
        // The window handles its events (the cancel button, repaints) while
        // the question is on the wire: between two exchanges they would add
        // their time to every value, and on a converter that passes bytes on
        // with its timer tick often a whole tick.
        if (attempt == 0)
            m_host.FlashBusyLed();
        const QString raw = m_com.AnswerParam();
        // A line feed the board sent after an earlier CR may lead the line.
        const QString reply = raw.trimmed();
        if (raw == TZr5Com::NoReply || !reply.startsWith(head))
            continue;
        // The value runs to the first blank (a comment may follow) or the CR.
        QString value = reply.mid(head.size());
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            value.truncate(blank);
        if (const std::optional<qint32> parsed = TDecimal::parse(value.trimmed()))
            return *parsed;
    }
    return std::nullopt;
}

bool TBackupTransfer::Step(int position, Result& result)
{
    m_host.SetProgress(position);
    if (m_host.CancelRequested()) {
        result.outcome = Outcome::Cancelled;
        return false;
    }
    return true;
}

bool TBackupTransfer::ReadTable(TPageTable& table, Result& result)
{
    m_host.SetProgressMax(table.dataRowCount());
    for (int row = 1; row <= table.dataRowCount(); ++row) {
        const std::optional<int> number = table.ParameterNumberOf(row);
        if (!number) {
            // A row without a parameter asks nothing; the lamp still flashes.
            m_host.FlashBusyLed();
        } else {
            const std::optional<int> value = ReadValue(*number);
            if (!value) {
                result.outcome = Outcome::NoReply;
                result.parameter = *number;
                return false;
            }
            table.setCell(TPageTable::valueColumn, row, QString::number(*value));
            if (m_image)
                m_image->Confirm(*number, *value);
            ++result.values;
        }
        if (!Step(row - 1, result))
            return false;
    }
    return true;
}

bool TBackupTransfer::ReadPresets(TPresetTable& table, Result& result)
{
    m_host.SetProgressMax(TPresetTable::entryCount - 1);
    for (int i = 0; i < TPresetTable::entryCount; ++i) {
        const std::optional<int> value = ReadValue(table.parameterOf(i));
        if (!value) {
            result.outcome = Outcome::NoReply;
            result.parameter = table.parameterOf(i);
            return false;
        }
        table.setAt(i, *value);
        if (m_image)
            m_image->Confirm(table.parameterOf(i), *value);
        ++result.values;
        if (!Step(i, result))
            return false;
    }
    return true;
}

TBackupTransfer::Result TBackupTransfer::ReadBoard(const TPageModel& layout, TBackupSet& set)
{
    Result result;
    const TBoardImage::Hold hold(m_image);
    set.organ() = layout.organ();
    set.rotary() = layout.rotary();
    set.midiCC() = layout.midiCC();
    result.total = countParameters(set.organ()) + countParameters(set.rotary()) +
                   countParameters(set.midiCC()) + 2 * TPresetTable::entryCount;
    const bool complete = ReadTable(set.organ(), result) && ReadTable(set.rotary(), result) &&
                          ReadTable(set.midiCC(), result) &&
                          ReadPresets(set.upperPresets(), result) &&
                          ReadPresets(set.lowerPresets(), result);
    set.SetHoldsDummyEntries(true);
    if (complete)
        m_host.SetProgress(0);
    return result;
}

bool TBackupTransfer::Holds(const TBackupSet& set, const TPresetTable& table, int entry)
{
    return set.HoldsDummyEntries() ||
           !TPresetFile::isDummyEntry(table.side(), entry % TPresetTable::entriesPerPreset);
}

void TBackupTransfer::TakeHeldEntries(const TBackupSet& set, const TPresetTable& from,
                                      TPresetTable& to)
{
    for (int i = 0; i < TPresetTable::entryCount; ++i)
        if (Holds(set, from, i))
            to.setAt(i, from.at(i));
}

bool TBackupTransfer::SendValue(int number, int value, Result& result)
{
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QString reply = TZr5Com::NoReply;
        m_com.SetParam(number, value, true, reply);
        if (reply != TZr5Com::NoReply) {
            ++result.values;
            if (m_image)
                m_image->Confirm(number, value);
            return true;
        }
    }
    // The board may have taken the value or not.
    if (m_image)
        m_image->Forget(number);
    result.outcome = Outcome::NoReply;
    result.parameter = number;
    return false;
}

TBackupTransfer::Result TBackupTransfer::SendToBoard(const TBackupSet& set, TPageModel::Pages pages)
{
    Result result;
    const TBoardImage::Hold hold(m_image);
    QList<const TPageTable*> tables;
    if (pages & TPageModel::OrganPage)
        tables << &set.organ();
    if (pages & TPageModel::RotaryPage)
        tables << &set.rotary();
    if (pages & TPageModel::MidiCCPage)
        tables << &set.midiCC();
    QList<const TPresetTable*> presets;
    if (pages & TPageModel::UpperPage)
        presets << &set.upperPresets();
    if (pages & TPageModel::LowerPage)
        presets << &set.lowerPresets();
    // Rows without a value are never sent (a set from disk is checked when
    // read; the pages' own tables may hold anything).
    for (const TPageTable* table : tables)
        result.total += countParameters(*table, true);
    // Entries that a set from disk does not hold are left as the board has
    // them rather than overwritten with the files' zeros.
    for (const TPresetTable* table : presets)
        for (int i = 0; i < TPresetTable::entryCount; ++i)
            result.total += Holds(set, *table, i) ? 1 : 0;

    for (const TPageTable* table : tables) {
        m_host.SetProgressMax(table->dataRowCount());
        for (int row = 1; row <= table->dataRowCount(); ++row) {
            m_host.FlashBusyLed();
            const std::optional<int> number = table->ParameterNumberOf(row);
            const std::optional<qint32> value =
                TDecimal::parse(table->cell(TPageTable::valueColumn, row));
            if (number && value && !SendValue(*number, *value, result))
                return result;
            if (!Step(row - 1, result))
                return result;
        }
    }
    for (const TPresetTable* table : presets) {
        m_host.SetProgressMax(TPresetTable::entryCount - 1);
        for (int i = 0; i < TPresetTable::entryCount; ++i) {
            m_host.FlashBusyLed();
            if (Holds(set, *table, i) && !SendValue(table->parameterOf(i), table->at(i), result))
                return result;
            if (!Step(i, result))
                return result;
        }
    }
    m_host.SetProgress(0);
    return result;
}

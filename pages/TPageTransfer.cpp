#include "TPageTransfer.h"

#include "OperationHost.h"
#include "TBoardImage.h"
#include "TDecimal.h"
#include "TPageTable.h"
#include "TPresetTable.h"
#include "TZr5Com.h"

#include <optional>

namespace {
// The value of an answer: after its first "=", up to the first blank (a
// comment may follow) or its end. None when that is no whole number (a
// garbled or refused answer), which a page must not take as 0.
std::optional<int> AnsweredValue(const QString& reply)
{
    const qsizetype equals = reply.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    QStringView value = QStringView(reply).sliced(equals + 1);
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        value = value.first(blank);
    return TDecimal::parse(value.trimmed());
}
} // namespace

TPageTransfer::TPageTransfer(TZr5Com& com, OperationHost& host) : m_com(com), m_host(host) {}

bool TPageTransfer::Start(bool reading)
{
    m_reading = reading;
    m_unanswered = 0;
    m_missedInRow = 0;
    if (m_com.Connected())
        return true;
    // Without a link every row would come back empty, or go nowhere.
    m_host.ConsoleLine(reading
                           ? QStringLiteral("##### Error: Not connected to ZR5 - page not read")
                           : QStringLiteral("##### Error: Not connected to ZR5 - page not sent"));
    return false;
}

bool TPageTransfer::SkipRow(const TPageTable& table, int row, const QString& pageName)
{
    if (table.ParameterNumberOf(row))
        return false;
    // Such a row would otherwise read or write parameter 0 of the board. A
    // blank row is passed over quietly; a word where a number belongs is
    // worth a warning.
    if (table.cell(TPageTable::numberColumn, row).trimmed().isEmpty())
        return true;
    if (table.HasForeignNumber(row)) {
        m_host.ConsoleLine(QStringLiteral("##### Warning: %1 table row %2 holds parameter %3, "
                                          "which is not one of this page - skipped")
                               .arg(pageName)
                               .arg(row)
                               .arg(table.CellInt(TPageTable::numberColumn, row)));
        return true;
    }
    m_host.ConsoleLine(QStringLiteral("##### Warning: %1 table row %2 has no parameter number "
                                      "(\"%3\") - skipped")
                           .arg(pageName)
                           .arg(row)
                           .arg(table.cell(TPageTable::numberColumn, row)));
    return true;
}

bool TPageTransfer::Missed()
{
    ++m_unanswered;
    const QString stopped =
        m_reading ? QStringLiteral("page read stopped") : QStringLiteral("page send stopped");
    if (m_com.DeviceLost()) {
        m_host.SetProgress(0);
        m_host.ConsoleLine(QStringLiteral("##### Error: Connection to ZR5 lost - ") + stopped);
        if (m_linkLost)
            m_linkLost();
        else
            m_com.SetError(TErrorKind::ComErr);
        return false;
    }
    if (++m_missedInRow < kMaxMissedInRow)
        return true;
    m_host.SetProgress(0);
    m_host.ConsoleLine(
        QStringLiteral("##### Error: No answer from ZR5 to %1 parameters in a row - ")
            .arg(kMaxMissedInRow) +
        stopped);
    return false;
}

bool TPageTransfer::ReadRows(int count, const std::function<std::optional<int>(int)>& parameterAt,
                             const std::function<void(int, int)>& store,
                             const std::function<void(int)>& skip)
{
    // The current row's question went out at the end of the row before.
    bool asked = false;
    for (int i = 0; i < count; ++i) {
        const std::optional<int> parameter = parameterAt(i);
        if (!parameter) {
            m_host.FlashBusyLed();
            skip(i);
            m_host.SetProgress(i);
        } else {
            if (!asked) {
                // The link was closed while the window was live (the Close
                // button).
                if (!m_com.Connected()) {
                    m_host.FlashBusyLed();
                    return false;
                }
                m_com.AskParam(*parameter);
            }
            asked = false;
            // The window handles its events (the cancel button, repaints)
            // while the question and its answer are on the wire: between two
            // exchanges they would add their time to every row.
            m_host.FlashBusyLed();
            const QString reply = m_com.AnswerParam();
            std::optional<int> value;
            if (reply != TZr5Com::NoReply)
                value = AnsweredValue(reply);
            if (value)
                Answered();
            // Closed meanwhile: an answer that came is kept, and the page
            // stops without calling it a loss.
            const bool goOn = m_com.Connected() && (value || Missed());
            // Once the page surely goes on, the next question goes out before
            // this row's bookkeeping: on a converter that passes bytes on
            // with its timer tick, any work between an answer and the next
            // question can cost the row a whole tick. The bar's step comes
            // first, as the point where the row counts as done: a cancel
            // clicked up to then stops the page before the next question. A
            // row passed over next keeps its own busy flash and cancel check
            // first.
            if (goOn) {
                m_host.SetProgress(i);
                if (i + 1 < count && !m_host.CancelRequested()) {
                    if (const std::optional<int> next = parameterAt(i + 1)) {
                        m_com.AskParam(*next);
                        asked = true;
                    }
                }
            }
            if (value) {
                if (m_image)
                    m_image->Confirm(*parameter, *value);
                store(i, *value);
            }
            if (!goOn)
                return false;
        }
        // With the next question out, the flag was looked at just before it,
        // and no events were handled since: stopping now would leave that
        // question's answer to whoever uses the line next.
        if (!asked && m_host.CancelRequested())
            return false;
    }
    return true;
}

bool TPageTransfer::SendOne(int parameter, int value)
{
    if (!m_com.Connected())
        return false;
    QString reply = TZr5Com::NoReply;
    m_com.SetParam(parameter, value, true, reply);
    if (reply == TZr5Com::NoReply) {
        // The board may or may not have taken it.
        if (m_image)
            m_image->Forget(parameter);
        return Missed();
    }
    Answered();
    if (m_image)
        m_image->Confirm(parameter, value);
    return true;
}

bool TPageTransfer::ReadTable(TPageTable& table, const QString& pageName)
{
    m_host.SetProgressMax(table.dataRowCount());
    if (!Start(true))
        return false;
    // Data rows count from 1, below the header.
    return ReadRows(
        table.dataRowCount(), [&](int i) { return table.ParameterNumberOf(i + 1); },
        [&](int i, int value) {
            table.setCell(TPageTable::valueColumn, i + 1, QString::number(value));
        },
        [&](int i) { SkipRow(table, i + 1, pageName); });
}

bool TPageTransfer::SendTable(const TPageTable& table, const QString& pageName)
{
    QList<int> rows;
    for (int row = 1; row <= table.dataRowCount(); ++row)
        rows.append(row);
    return SendTableRows(table, pageName, rows);
}

bool TPageTransfer::SendTableRows(const TPageTable& table, const QString& pageName,
                                  const QList<int>& rows)
{
    m_host.SetProgressMax(int(rows.size()));
    if (!Start(false))
        return false;
    for (int done = 0; done < rows.size(); ++done) {
        const int row = rows[done];
        m_host.FlashBusyLed();
        if (!SkipRow(table, row, pageName) &&
            !SendOne(*table.ParameterNumberOf(row), table.CellInt(TPageTable::valueColumn, row)))
            return false;
        m_host.SetProgress(done);
        if (m_host.CancelRequested())
            return false;
    }
    return true;
}

bool TPageTransfer::ReadPresets(TPresetTable& table, int selectParameter, int selectedPreset)
{
    m_host.SetProgressMax(TPresetTable::entryCount - 1);
    if (!Start(true))
        return false;
    m_com.SetParam(selectParameter, selectedPreset, false);
    m_host.WaitMs(20);
    return ReadRows(
        TPresetTable::entryCount, [&](int i) { return std::optional<int>(table.parameterOf(i)); },
        [&](int i, int value) { table.setAt(i, value); }, [](int) {});
}

bool TPageTransfer::SendPresets(const TPresetTable& table)
{
    QList<int> entries;
    for (int i = 0; i < TPresetTable::entryCount; ++i)
        entries.append(i);
    return SendPresetEntries(table, entries);
}

bool TPageTransfer::SendPresetEntries(const TPresetTable& table, const QList<int>& entries)
{
    // A whole side keeps its 0 .. 255 positions; a part counts its own.
    const bool whole = entries.size() == TPresetTable::entryCount;
    m_host.SetProgressMax(whole ? TPresetTable::entryCount - 1 : int(entries.size()));
    if (!Start(false))
        return false;
    for (int done = 0; done < entries.size(); ++done) {
        const int i = entries[done];
        m_host.FlashBusyLed();
        if (!SendOne(table.parameterOf(i), table.at(i)))
            return false;
        m_host.SetProgress(done);
        if (m_host.CancelRequested())
            return false;
    }
    return true;
}

void TPageTransfer::ReportEnd()
{
    m_host.SetProgress(0);
    if (m_unanswered == 0) {
        m_host.ReportDone();
        return;
    }
    QString text;
    if (m_reading)
        text = m_unanswered == 1
                   ? QStringLiteral("1 parameter did not answer and keeps its previous value")
                   : QStringLiteral("%1 parameters did not answer and keep their previous values")
                         .arg(m_unanswered);
    else
        text = m_unanswered == 1
                   ? QStringLiteral("1 parameter did not answer and may not be stored on ZR5")
                   : QStringLiteral("%1 parameters did not answer and may not be stored on ZR5")
                         .arg(m_unanswered);
    m_host.ConsoleLine(QStringLiteral("##### Warning: ") + text);
}

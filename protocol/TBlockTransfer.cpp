#include "TBlockTransfer.h"

#include "EZr5Error.h"
#include "OperationHost.h"
#include "Prompter.h"
#include "TBoardCommand.h"
#include "TBoardPolls.h"
#include "TFileBuffer.h"
#include "TZr5Com.h"

#include <QFile>
#include <QFileInfo>

TBlockTransfer::TBlockTransfer(TZr5Com& com, OperationHost& host, Prompter& prompter,
                               TFileBuffer& buffer)
    : m_com(com), m_host(host), m_prompter(prompter), m_buffer(buffer)
{
}

TBlockTransfer::PacketResult TBlockTransfer::SendPacket(int block)
{
    m_com.PurgeReceive();
    const quint8 number = static_cast<quint8>(block & 0xff);
    const QByteArray data = m_buffer.block(block);
    quint8 checksum = 0;
    for (const char c : data)
        checksum = static_cast<quint8>(checksum + static_cast<quint8>(c));
    for (int transmission = 0; transmission < 5; ++transmission) {
        m_com.SendByte(SOH);
        m_com.SendByte(number);
        m_com.SendByte(static_cast<quint8>(255 - number));
        m_com.SendBytes(data);
        m_com.SendByte(checksum);
        const quint8 answer = m_com.ReadByte();
        if (answer == CAN) {
            m_com.SetError(TErrorKind::CancelErr);
            return {PacketStatus::Cancelled, QStringLiteral("Canceled by remote")};
        }
        if (answer == ACK)
            return {PacketStatus::Acknowledged, QStringLiteral("Packet: %1").arg(block)};
        if (answer == NAK)
            continue;
        m_host.WaitMs(20);
        m_com.SetError(TErrorKind::SyncErr);
    }
    return {PacketStatus::OutOfSync, QStringLiteral("Out of sync at Packet %1").arg(block)};
}

bool TBlockTransfer::EndTransfer()
{
    for (int i = 0; i < 6; ++i) {
        m_com.SendByte(EOT);
        if (m_com.ReadByte() == ACK)
            return true;
    }
    return false;
}

qint64 TBlockTransfer::ReadFileToBuffer(const QString& path)
{
    // Opening a FIFO or a device would wait for a writer or read forever with
    // the window frozen; a folder has no bytes to send.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw EZr5Error(QStringLiteral("File %1 is not a regular file - not sent").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EZr5Error(QStringLiteral("Cannot open file %1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    // An empty image would erase the slot and leave one block of old bytes.
    if (size == 0)
        throw EZr5Error(QStringLiteral("File %1 is empty - not sent").arg(path));
    if (size > m_buffer.size())
        throw EZr5Error(QStringLiteral("File %1 is larger than 4 MiB").arg(path));
    m_host.SetProgressUnit(QStringLiteral("blocks"), 128);
    m_host.SetProgressMax(int(size / 128));
    const QByteArray bytes = file.read(size);
    if (bytes.size() != size || !file.atEnd())
        throw EZr5Error(QStringLiteral("Cannot read file %1: %2").arg(path, file.errorString()));
    for (qint64 offset = 0; offset < size; offset += 128) {
        const qint64 n = qMin<qint64>(128, size - offset);
        std::copy_n(bytes.constData() + offset, n, m_buffer.data() + offset);
        m_host.SetProgress(int(offset / 128));
        m_host.FlashBusyLed();
    }
    return size;
}

TBlockTransfer::Outcome TBlockTransfer::WriteFlashImage(int slot, qint64 size)
{
    TBoardPolls polls(m_com, m_host);
    // 1 to 128 bytes make one block, 129 make two; an empty image sends one.
    const int last = int((size - 1) / 128);
    const int step = last < 100 ? 8 : 64;
    for (int attempt = 1; attempt <= 6; ++attempt) {
        m_com.SendCommand(TBoardCommand::DataFlashStop(), TBoardCommand::kDataFlashStopWaitMs);
        m_host.WaitMs(100);
        m_host.FlashBusyLed();
        // A cancel during the wait after the erase has been reported by the
        // wait; the block loop below only ends the stream then.
        TBoardPolls::WaitEnd erased = TBoardPolls::WaitEnd::Answered;
        if (slot < 0) {
            m_host.VerboseLine(
                m_com.SendCommand(TBoardCommand::EraseFpgaArea(), TBoardCommand::kEraseFpgaWaitMs));
            erased = polls.WaitForBoard();
            m_host.VerboseLine(
                m_com.SendCommand(TBoardCommand::StreamFpgaArea(), TBoardCommand::kStreamWaitMs));
        } else {
            m_host.VerboseLine(
                m_com.SendCommand(TBoardCommand::EraseSlot(slot), TBoardCommand::kEraseSlotWaitMs));
            erased = polls.WaitForBoard();
            m_host.VerboseLine(
                m_com.SendCommand(TBoardCommand::StreamSlot(slot), TBoardCommand::kStreamWaitMs));
        }
        m_host.SetProgressUnit(QStringLiteral("blocks"), 128);
        m_host.SetProgressMax(last);

        bool failed = false;
        // What the board took in this attempt, for the count in the console.
        int accepted = 0;
        for (int block = 0; block <= last; ++block) {
            if (m_host.CancelRequested()) {
                if (erased != TBoardPolls::WaitEnd::Cancelled)
                    m_host.ReportCancelled();
                EndTransfer();
                return Outcome::Cancelled;
            }
            PacketResult result{PacketStatus::OutOfSync, QString()};
            for (int attemptOfBlock = 0; attemptOfBlock < 4; ++attemptOfBlock) {
                result = SendPacket(block);
                if (result.text.startsWith(QLatin1Char('P')))
                    break;
                if (m_com.DeviceLost()) {
                    m_host.ConsoleLine(QStringLiteral("##### Error: Xmodem %1 - connection lost")
                                           .arg(result.text));
                    if (m_linkLost)
                        m_linkLost();
                    else
                        m_com.SetError(TErrorKind::ComErr);
                    return Outcome::LinkLost;
                }
                if (attemptOfBlock > 0)
                    m_host.ConsoleLine(QStringLiteral("##### Warning: Xmodem Packet Retry %1")
                                           .arg(attemptOfBlock));
            }
            if (!result.text.startsWith(QLatin1Char('P'))) {
                m_host.ConsoleLine(QStringLiteral("##### Error: Xmodem %1 - will retry #%2")
                                       .arg(result.text)
                                       .arg(attempt));
                EndTransfer();
                m_host.WaitMs(500);
                EndTransfer();
                polls.BoardAlive();
                failed = true;
                break;
            }
            ++accepted;
            if (block % step == 0) {
                m_host.SetProgress(block);
                m_host.FlashBusyLed();
            }
        }

        EndTransfer();
        m_host.FlashBusyLed();
        m_host.WaitMs(100);
        m_host.ConsoleLine(QStringLiteral("Packets sent: %1").arg(accepted));
        m_host.VerboseLine(m_com.ReadReply(2000));
        m_host.WaitMs(250);
        if (!failed)
            return Outcome::Sent;
        if (m_host.CancelRequested())
            return Outcome::Cancelled;
    }
    m_prompter.MessageBox(Prompter::Icon::Error,
                          QStringLiteral("Retry count 5 exceeded. Please check connection\n"
                                         "or run ZR5 repair utility if FUBAR."),
                          Prompter::Buttons::Ok);
    m_host.ConsoleLine(
        QStringLiteral("##### Error: Xmodem transfer failed - the slot holds an incomplete image"));
    return Outcome::Failed;
}

TBlockTransfer::Outcome TBlockTransfer::TransferFile(const QString& path, int slot)
{
    if (m_host.CancelRequested()) {
        m_host.SetProgress(0);
        return Outcome::Cancelled;
    }
    // The window stays live between blocks; a poll sent from a timer then
    // would land in the middle of the block stream.
    const TZr5Com::LineHold hold(m_com);
    const QFileInfo info(path);
    Outcome outcome = Outcome::NotSent;
    if (!info.exists()) {
        m_host.ConsoleLine(QStringLiteral("##### Warning: File %1 not found").arg(path));
    } else if (!m_com.Connected()) {
        // Left after a lost cable: polls and packets would only time out.
        m_host.ConsoleLine(
            QStringLiteral("##### Warning: File %1 not sent - no connection to ZR5").arg(path));
    } else if (info.size() > m_buffer.size()) {
        // The buffer holds 4 MiB; a larger image is refused before the board
        // is touched, so its flash is not erased for nothing.
        m_host.ConsoleLine(
            QStringLiteral("##### Error: File %1 is larger than 4 MiB (%2 bytes) - not sent")
                .arg(path)
                .arg(info.size()));
    } else {
        TBoardPolls(m_com, m_host).WaitForBoard();
        // Cancelled while the board was awaited (the wait has said so): the
        // erase has not been sent, and the slot keeps its image.
        if (m_host.CancelRequested()) {
            m_host.SetProgress(0);
            return Outcome::Cancelled;
        }
        m_host.ConsoleLine(QStringLiteral("Transfer File ") + path);
        // Raises before the erase: a file that cannot be sent whole must not
        // cost the slot its contents.
        const qint64 size = ReadFileToBuffer(path);
        outcome = WriteFlashImage(slot, size);
    }
    m_host.SetProgress(0);
    return outcome;
}

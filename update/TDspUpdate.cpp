#include "TDspUpdate.h"

#include "Clock.h"
#include "OperationHost.h"
#include "SoundPlayer.h"
#include "TBlockTransfer.h"
#include "TBoardCommand.h"
#include "TBoardPolls.h"
#include "TDataFlashUploads.h"
#include "TZr5Com.h"

namespace {
const QString kDing = QStringLiteral("ding.wav");
} // namespace

TDspUpdate::TDspUpdate(TBlockTransfer& transfer, TZr5Com& com, OperationHost& host,
                       Prompter& prompter, SoundPlayer& sound, Prompter::FileRequest& openDialog)
    : m_transfer(transfer), m_com(com), m_host(host), m_prompter(prompter), m_sound(sound),
      m_openDialog(openDialog)
{
}

bool TDspUpdate::DspReplyFailed(const QString& reply)
{
    // The board marks a failed copy with "#" in the tail of its reply, the
    // tail being as long as the position of the first "[" counted from 1.
    const qsizetype n = reply.indexOf(QLatin1Char('[')) + 1;
    if (n == 0)
        return false;
    return reply.right(n).contains(QLatin1Char('#'));
}

bool TDspUpdate::ReplyConfirmsCopy(const QString& reply, const QString& after)
{
    if (reply == TZr5Com::NoReply) {
        m_host.ConsoleLine(
            QStringLiteral("##### Error: No reply from ZR5 to the Reverb DSP transfer"));
        m_com.SetError(TErrorKind::TimeOutErr);
        return false;
    }
    if (DspReplyFailed(reply) || DspReplyFailed(after)) {
        m_host.ConsoleLine(QStringLiteral("##### Error: Reverb DSP transfer failed"));
        m_com.SetError(TErrorKind::FlashErr);
        return false;
    }
    return true;
}

void TDspUpdate::BtnDSPClick()
{
    m_host.SetCancelFlag(0);
    m_host.ConsoleLine(QStringLiteral("Processing DSP update..."));
    const QString path = TDataFlashUploads::ChooseFile(
        m_prompter, m_openDialog, QStringLiteral("Reverb BIN (dsp*.bin)"),
        QStringLiteral("Open FV-1 Reverb DSP binary file (BIN):"));
    if (path.isEmpty()) {
        m_host.ReportCancelled();
        return;
    }

    m_host.ConsoleLine(QStringLiteral("Reading FV-1 Reverb DSP binary..."));
    Clock::current().waitProcessingEvents(0);
    const TBlockTransfer::Outcome outcome = m_transfer.TransferFile(path, kSlot);
    // No copy into the DSP from an incomplete slot, nor after a cancel; the
    // session the image opened is closed either way.
    if (outcome != TBlockTransfer::Outcome::Sent || StopsHere()) {
        TDataFlashUploads::EndSession(m_com, m_host);
        return;
    }
    m_host.SetProgress(0);
    m_host.VerboseLine(
        m_com.SendCommand(TBoardCommand::DataFlashStart(), TBoardCommand::kDataFlashStartWaitMs));
    if (StopsHere())
        return;

    // The copy into the DSP runs over I2C, which needs the two jumpers.
    m_sound.Play(kDing);
    m_prompter.MessageBox(
        Prompter::Icon::Information,
        QStringLiteral("Insert JP7/JP8 I2C jumpers on ZR5 board and click OK when "
                       "done"),
        Prompter::Buttons::Ok);
    m_host.WaitMs(200);
    if (StopsHere())
        return;
    const QString copied =
        m_com.SendCommand(TBoardCommand::DspLoad(), TBoardCommand::kDspLoadWaitMs);
    m_host.VerboseLine(copied);
    if (StopsHere())
        return;
    const QString after = m_com.ReadReply(500);
    m_host.VerboseLine(after);
    if (StopsHere())
        return;
    m_host.WaitMs(1000);
    // The jumpers come off whatever the copy did.
    m_sound.Play(kDing);
    m_prompter.MessageBox(Prompter::Icon::Information,
                          QStringLiteral("Remove JP7/JP8 I2C jumpers from ZR5 board and click OK "
                                         "when done"),
                          Prompter::Buttons::Ok);
    // The DSP keeps its old program when the copy failed or was never
    // confirmed: that is not a finished update.
    if (!ReplyConfirmsCopy(copied, after))
        return;
    m_host.ReportDone();
}

void TDspUpdate::ProductionDspTransfer()
{
    m_host.ConsoleLine(QStringLiteral("Program transfer to Reverb DSP..."));
    const QString reply =
        m_com.SendCommand(TBoardCommand::DspLoadChecked(), TBoardCommand::kDspLoadWaitMs);
    if (Stopped())
        return;
    // A copy that no reply confirms is no success either; the caller offers
    // to repeat the step.
    ReplyConfirmsCopy(reply);
    TBoardPolls(m_com, m_host).WaitForBoard();
}

bool TDspUpdate::Stopped() const
{
    // A cable lost during a transfer has been reported already; what would
    // follow only waits for replies that cannot come.
    return m_host.CancelRequested() || !m_com.Connected();
}

bool TDspUpdate::StopsHere()
{
    if (!Stopped())
        return false;
    // The image went up whole, so its transfer said nothing of a cancel that
    // stops the update now; a lost cable was said where it was found.
    if (m_host.CancelRequested() && m_com.Connected())
        m_host.ReportCancelled();
    return true;
}

#pragma once

#include "Prompter.h"

#include <functional>

class QIODevice;
class TCtlOutput;

// Message boxes of the flows on the command line. A box with only OK is
// shown as a console line and taken as read. A box that asks OK or Cancel is
// answered OK by --yes, otherwise asked on the terminal; without a terminal
// it is refused. With ConfirmInstructions a box with only OK that asks for
// something done on the board (a jumper, say) waits the same way: --yes or
// Enter at the terminal goes on, anything else stops the flow as its
// Cancel would. File dialogs are never shown: an open dialog is answered
// with the file the command was given, any other counts as cancelled.
class TCtlPrompter : public Prompter
{
public:
    // terminal is where answers are read, nullptr when there is none;
    // questions are written to question.
    TCtlPrompter(TCtlOutput& output, bool assumeYes, QIODevice* terminal, QIODevice& question);

    Answer MessageBox(Icon icon, const QString& text, Buttons buttons) override;
    QString OpenFileName(const FileRequest&) override { return m_fileAnswer; }
    QString SaveFileName(const FileRequest&) override { return {}; }

    // Boxes with only OK are instructions to confirm, not notes to read;
    // error boxes stay notes. onRefused runs when one is not confirmed.
    void ConfirmInstructions(std::function<void()> onRefused)
    {
        m_confirmInstructions = true;
        m_onRefused = std::move(onRefused);
    }

    // Set while a Cancel answer means "go on" (keep a running tool going):
    // runs on such an answer, which then is no refusal. Empty for none.
    void SetOnDeclined(std::function<void()> onDeclined) { m_onDeclined = std::move(onDeclined); }

    // The file an open dialog answers with.
    void SetFileAnswer(const QString& path) { m_fileAnswer = path; }

    // A confirmation was answered Cancel (or could not be asked).
    bool Refused() const { return m_refused; }
    // The text of the last error box, empty when none was shown: a flow
    // that shows one has failed, though it may count no error.
    const QString& LastError() const { return m_lastError; }

private:
    // Asks at the terminal; true for a yes (or Enter, when enterIsYes).
    bool Ask(const QString& oneLine, bool enterIsYes);

    TCtlOutput& m_output;
    bool m_assumeYes;
    QIODevice* m_terminal;
    QIODevice& m_question;
    bool m_refused = false;
    QString m_fileAnswer;
    QString m_lastError;
    bool m_confirmInstructions = false;
    std::function<void()> m_onRefused;
    std::function<void()> m_onDeclined;
};

#pragma once

#include "Prompter.h"

class OperationHost;
class QIODevice;

// The production commands' boxes on the command line. A box that tells the
// operator to move cables or jumpers and "click OK when done" waits for the
// operator: --yes takes it as done, a terminal asks for Enter, and without
// one the run is refused (cancelled at its next check point). Every other
// box goes to the command line's own prompter; with --yes a box that offers
// a retry of such a step is answered with going on.
class TCtlOperatorPrompter : public Prompter
{
public:
    TCtlOperatorPrompter(Prompter& prompter, OperationHost& host, bool assumeYes,
                         QIODevice* terminal, QIODevice& question);

    Answer MessageBox(Icon icon, const QString& text, Buttons buttons) override;
    QString OpenFileName(const FileRequest& request) override
    {
        return m_prompter.OpenFileName(request);
    }
    QString SaveFileName(const FileRequest& request) override
    {
        return m_prompter.SaveFileName(request);
    }

    // An operator box could not be answered.
    bool Refused() const { return m_refused; }

    static bool AsksTheOperator(const QString& text);
    // A box whose OK repeats a step that needs the operator's hands first.
    static bool OffersARetry(const QString& text);

private:
    Prompter& m_prompter;
    OperationHost& m_host;
    bool m_assumeYes;
    QIODevice* m_terminal;
    QIODevice& m_question;
    bool m_refused = false;
};

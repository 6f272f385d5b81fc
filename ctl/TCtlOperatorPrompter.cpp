#include "TCtlOperatorPrompter.h"

#include "OperationHost.h"

#include <QIODevice>

TCtlOperatorPrompter::TCtlOperatorPrompter(Prompter& prompter, OperationHost& host, bool assumeYes,
                                           QIODevice* terminal, QIODevice& question)
    : m_prompter(prompter), m_host(host), m_assumeYes(assumeYes), m_terminal(terminal),
      m_question(question)
{
}

bool TCtlOperatorPrompter::AsksTheOperator(const QString& text)
{
    return text.contains(QLatin1String("click OK when done"), Qt::CaseInsensitive);
}

bool TCtlOperatorPrompter::OffersARetry(const QString& text)
{
    return text.contains(QLatin1String("Click OK to retry"), Qt::CaseInsensitive);
}

Prompter::Answer TCtlOperatorPrompter::MessageBox(Icon icon, const QString& text, Buttons buttons)
{
    const Answer answer = m_prompter.MessageBox(icon, text, buttons);
    if (m_assumeYes && OffersARetry(text)) {
        // Nobody is there to set what the box asks for: a retry would fail
        // the same way for ever.
        m_host.ConsoleLine(QStringLiteral("Not retried: with --yes nobody can set the jumpers"));
        return Answer::Cancel;
    }
    if (!AsksTheOperator(text) || m_assumeYes)
        return answer;
    if (m_terminal) {
        m_question.write("Press Enter when done (Ctrl-C cancels) ");
        if (!m_terminal->readLine().isNull())
            return Answer::Ok;
    }
    // Nobody moved the jumpers: the run must not go on as if they were.
    m_refused = true;
    m_host.SetCancelFlag(1);
    return Answer::Cancel;
}

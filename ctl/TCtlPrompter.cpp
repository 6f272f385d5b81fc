#include "TCtlPrompter.h"

#include "TCtlOutput.h"

#include <QIODevice>

namespace {
QString IconName(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Warning:
        return QStringLiteral("warning");
    case Prompter::Icon::Error:
        return QStringLiteral("error");
    case Prompter::Icon::Information:
        break;
    }
    return QStringLiteral("information");
}
} // namespace

TCtlPrompter::TCtlPrompter(TCtlOutput& output, bool assumeYes, QIODevice* terminal,
                           QIODevice& question)
    : m_output(output), m_assumeYes(assumeYes), m_terminal(terminal), m_question(question)
{
}

Prompter::Answer TCtlPrompter::MessageBox(Icon icon, const QString& text, Buttons buttons)
{
    const QString oneLine = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (icon == Icon::Error)
        m_lastError = oneLine;
    if (m_output.Json())
        m_output.Event(QStringLiteral("message"),
                       {{QStringLiteral("icon"), IconName(icon)}, {QStringLiteral("text"), text}});
    else
        m_output.ConsoleLine(oneLine);
    const bool instruction = buttons == Buttons::Ok && m_confirmInstructions && icon != Icon::Error;
    if ((buttons == Buttons::Ok && !instruction) || m_assumeYes)
        return Answer::Ok;
    if (Ask(oneLine, instruction))
        return Answer::Ok;
    // Declining to stop what runs lets it go on: no refusal of the flow.
    if (!instruction && m_onDeclined) {
        m_onDeclined();
        return Answer::Cancel;
    }
    m_refused = true;
    // A flow takes an OK-only box as done; only its cancel check stops it.
    if (instruction && m_onRefused)
        m_onRefused();
    return Answer::Cancel;
}

bool TCtlPrompter::Ask(const QString& oneLine, bool enterIsYes)
{
    if (!m_terminal)
        return false;
    m_question.write((oneLine + (enterIsYes ? QStringLiteral(" [Enter when done, n to stop] ")
                                            : QStringLiteral(" [y/N] ")))
                         .toUtf8());
    const QByteArray line = m_terminal->readLine();
    // End of input is no answer at all.
    if (line.isEmpty())
        return false;
    const QByteArray answer = line.trimmed().toLower();
    if (enterIsYes)
        return answer != "n" && answer != "no";
    return answer == "y" || answer == "yes";
}

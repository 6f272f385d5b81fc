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
    if (buttons == Buttons::Ok || m_assumeYes)
        return Answer::Ok;

    if (m_terminal) {
        m_question.write(QStringLiteral("%1 [y/N] ").arg(oneLine).toUtf8());
        const QByteArray answer = m_terminal->readLine().trimmed().toLower();
        if (answer == "y" || answer == "yes")
            return Answer::Ok;
    }
    m_refused = true;
    return Answer::Cancel;
}

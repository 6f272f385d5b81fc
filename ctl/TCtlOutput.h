#pragma once

#include <QJsonObject>
#include <QString>

class QIODevice;

// Where zr5ctl's lines go: console lines and results to out, the one-line
// reason of a failure to err. With json every line on out is one JSON object.
class TCtlOutput
{
public:
    TCtlOutput(QIODevice& out, QIODevice& err, bool json);

    bool Json() const { return m_json; }
    // A progress bar redrawn in place on err (a terminal); not with json.
    void EnableProgressBar(bool enable) { m_bar = enable && !m_json; }

    // A console line of a flow: text, or {"event":"console","text":...}.
    void ConsoleLine(const QString& text);
    // An event without a text form (progress, for example); only with json.
    void Event(const QString& name, QJsonObject fields);
    // Where a long operation stands: a progress event (json), the bar on
    // the terminal, or nothing. text holds its figures (TProgressText);
    // position 0 ends the run and clears the bar.
    void Progress(int position, int maximum, const QString& text);
    // The final result object (json), or nothing in text mode; a failure
    // also writes "zr5ctl: reason" to err.
    void Result(const QString& command, int exitCode, const QString& reason, QJsonObject data = {});

    // The bar's line: a bar of width cells, then the figures.
    static QString BarLine(int position, int maximum, const QString& text, int width);

private:
    void WriteJson(const QJsonObject& object);
    void ClearBar();

    QIODevice& m_out;
    QIODevice& m_err;
    bool m_json;
    bool m_bar = false;
    // The bar as last drawn, empty while none is shown.
    QString m_barLine;
};

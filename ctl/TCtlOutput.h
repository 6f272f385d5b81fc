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

    // A console line of a flow: text, or {"event":"console","text":...}.
    void ConsoleLine(const QString& text);
    // An event without a text form (progress, for example); only with json.
    void Event(const QString& name, QJsonObject fields);
    // The final result object (json), or nothing in text mode; a failure
    // also writes "zr5ctl: reason" to err.
    void Result(const QString& command, int exitCode, const QString& reason, QJsonObject data = {});

private:
    void WriteJson(const QJsonObject& object);

    QIODevice& m_out;
    QIODevice& m_err;
    bool m_json;
};

#pragma once

#include "TPresetTable.h"

#include <QMap>
#include <QString>

#include <optional>

// One preset on the clipboard, in the preset files' "name=value" form: the
// block of lines the file holds for it ("Preset3_Drawbar0=127" ...). The
// names say which entry a value belongs to, so a clip may come from any
// preset number, and a hand-edited one may leave lines out.
//
// An upper clip is known by its VibKnob line, a lower one by its pedal lines
// (Drawbar9 ... Drawbar12); a clip with neither carries the nine drawbars
// only. Between the two sides only the nine manual drawbars mean the same.
class TPresetClip
{
public:
    using Side = TPresetTable::Side;
    using Entries = QMap<int, qint32>; // entry -> value

    struct Parsed
    {
        std::optional<Side> side; // none: drawbars only
        Entries entries;          // Dummy lines are not entries of a clip
        QString error;            // why the text is no preset; empty when it is one
    };

    static QString text(const TPresetTable& table, int preset);
    static Parsed parse(const QString& text);
    // What a preset of side `to` takes from the clip.
    static Entries entriesFor(const Parsed& clip, Side to);
};

#pragma once

#include <QString>

class TForm1;
class TLink;

// Pictures of the connected window for the documentation: the Organ, MIDI
// Custom CC, Upper (with a registration set), Advanced and Factory tabs in
// turn, each saved as "<tab>.png".
class TScreenshots
{
public:
    // Connects without the device dialog, then saves organ.png, midicc.png,
    // upper.png, advanced.png and factory.png into folder (made when
    // missing). Returns what went
    // wrong, or an empty text.
    static QString Take(TForm1& form, const TLink& link, const QString& folder);
};

#pragma once

#include <QString>

class TForm1;
class TLink;

// Pictures of the connected window for the documentation: the Organ, MIDI
// Custom CC, Upper (with a registration set), Advanced and Factory tabs in
// turn, each saved as "<tab>.png", and the compare dialog as compare.png.
class TScreenshots
{
public:
    // Connects without the device dialog, then saves organ.png, midicc.png,
    // upper.png, advanced.png, factory.png and compare.png into folder (made
    // when missing). Returns what went wrong, or an empty text.
    static QString Take(TForm1& form, const TLink& link, const QString& folder);

private:
    // Turns a few Organ values on the page (not on the board) and grabs the
    // "Compare with Board" dialog that lists them.
    static QString CompareDialog(TForm1& form, const QString& path);
};

#pragma once

#include <QString>

#include <array>
#include <optional>

// Drawbars as an organist reads them: each of the nine drawbars of a manual
// at one of nine positions 0 (in) ... 8 (fully out), written as nine digits
// from the 16' bar to the 1' bar ("888000000", or grouped "88 8000 000").
//
// The board keeps a drawbar as 0 ... 127. A position is the nearest of the
// nine steps, step = round(value * 8 / 127), and a step is played as
// value = round(step * 127 / 8): 0, 16, 32, 48, 64, 79, 95, 111, 127. Every
// value a step gives maps back to that step, so a registration survives a
// round trip through the board unchanged.
class TRegistration
{
public:
    static constexpr int kDrawbars = 9;
    static constexpr int kMaxStep = 8;
    static constexpr int kMaxValue = 127;

    using Steps = std::array<int, kDrawbars>;

    struct Parsed
    {
        std::optional<Steps> steps;
        QString error; // why the text is no registration; empty when it is one
    };

    // Values outside 0 ... 127 count as the nearest end, as a slider shows them.
    static int stepOf(int value);
    // Steps outside 0 ... 8 count as the nearest end.
    static int valueOf(int step);

    // Blanks anywhere are ignored; anything else must be a digit 0 ... 8,
    // nine in all.
    static Parsed parse(const QString& text);
    static QString format(const Steps& steps);
};

#pragma once

class TBoardImage;
class TLowerPage;
class TPageModel;
class TUpperPage;

// The board marks of the Upper and Lower tabs: each control of the chosen
// presets whose entry the board does not hold, or may not, wears the mark
// colour, and every control's tooltip says what the board holds there, as
// the grids' value cells do. The registration fields are marked when any of
// their nine drawbars is. A tab is marked once it is built.
class TPresetMarks
{
public:
    explicit TPresetMarks(const TPageModel& pages);

    void SetUpper(TUpperPage* upper) { m_upper = upper; }
    void SetLower(TLowerPage* lower) { m_lower = lower; }

    // Marks the controls as the tables and image now stand; without an image
    // or a board, no control is marked.
    void Show(const TBoardImage* image) const;

private:
    TUpperPage* m_upper = nullptr;
    TLowerPage* m_lower = nullptr;
    const TPageModel& m_pages;
};

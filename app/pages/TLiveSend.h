#pragma once

class QCheckBox;
class TBoardImage;
class TPageTable;
class TZr5Com;

// The send of a single edit: the new value goes at once to the board
// parameter of the edited row, non-volatile when "Non-volatile Write" is
// ticked at that moment. Without a board nothing is sent, and a row that
// names no parameter number is never sent (it must not be taken for
// parameter 0).
class TLiveSend
{
public:
    void Bind(TZr5Com* com, const QCheckBox* nonVolatile);

    // A non-volatile write whose reply came back is what the board holds;
    // after a volatile one the board plays the value but may not keep it,
    // so "Send Changed Params" is to write it again.
    void SetBoardImage(TBoardImage* image) { m_image = image; }

    void Send(const TPageTable& table, int row, int value) const;

private:
    TZr5Com* m_com = nullptr;
    const QCheckBox* m_nonVolatile = nullptr;
    TBoardImage* m_image = nullptr;
};

#pragma once

#include <QWidget>

#include <array>

class OperationHost;
class QCheckBox;
class TLiveSend;
class TPageModel;
class TStringGrid;

// Tab "Organ": the organ table grid and the eight bit boxes that float over
// a "CheckBits" row. The grid's own events live here; the editors that float
// over it are placed by the page area's value editors when asked.
class TOrganPage : public QWidget
{
    Q_OBJECT

public:
    // The widths the Editor and Comment columns keep at least.
    static constexpr int kEditorWidth = 80;
    static constexpr int kCommentWidth = 32;

    explicit TOrganPage(QWidget* parent = nullptr);

    TStringGrid* StringGrid1() const { return m_grid; }
    // Bit n of the value, n from 0 to 7.
    QCheckBox* CheckBit(int n) const { return m_bits[static_cast<size_t>(n)]; }

    // Shows the model's organ table; typed values go out through send.
    void Bind(TPageModel* model, const TLiveSend* send);

    // Writes value into the organ row that carries parameter number. That row
    // is selected first, which places the editors while the cell still holds
    // its old value; a caller that wants the editor to show the new value
    // places them again. Returns the row, or -1 (then nothing changes, not
    // even the selection).
    int SetOrganValueOf(int number, int value, OperationHost* host = nullptr);

    // A click on a cell (also the selected one) or a keyboard move.
    void StringGrid1Click();
    void StringGrid1KeyPress(QChar key);
    // Every change of the text typed into a cell, and the final text when
    // the cell's editor closes: a "None" row sends its value as it is typed,
    // as long as the text is a value the row takes. Other rows send a typed
    // value once, when the editor closes (the value editors do that).
    void StringGrid1SetEditText(int col, int row, const QString& text);

    // The Editor and Comment columns wide enough for their texts.
    void FitColumns();

signals:
    void EditorsNeedPlacing();

private:
    TStringGrid* m_grid;
    std::array<QCheckBox*, 8> m_bits{};
    TPageModel* m_model = nullptr;
    const TLiveSend* m_send = nullptr;
};

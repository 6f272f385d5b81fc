#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QTableWidget;

// The differences between the page shown and what the board or a file
// holds, one line each, every line chosen to begin with. The user sends the
// chosen values to the board, takes the other side's values into the page,
// or closes.
class TCompareDialog : public QDialog
{
    Q_OBJECT

public:
    struct Line
    {
        int parameter = 0;
        QString name;
        int pageValue = 0;
        // The board's or the file's value; none when the board did not
        // answer for it, shown as unknown.
        std::optional<int> boardValue;
    };
    // What the page is compared with: names the title, column and button.
    enum Against
    {
        Board,
        File,
    };
    enum Action
    {
        CloseAction,
        SendChosen,
        TakeBoardValues,
        TakeFileValues,
    };

    explicit TCompareDialog(const QList<Line>& lines, QWidget* parent = nullptr,
                            Against against = Board);

    Action ChosenAction() const { return m_action; }
    // Positions in the lines given of the ticked lines.
    QList<int> Chosen() const;
    QTableWidget* Table() const { return m_table; }

private:
    void Finish(Action action);

    QTableWidget* m_table;
    Action m_action = CloseAction;
};

#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QTableWidget;

// The differences between the page shown and what the board holds, one line
// each, every line chosen to begin with. The user sends the chosen page
// values to the board, takes the board's values into the page, or closes.
class TCompareDialog : public QDialog
{
    Q_OBJECT

public:
    struct Line
    {
        int parameter = 0;
        QString name;
        int pageValue = 0;
        int boardValue = 0;
    };
    enum Action
    {
        CloseAction,
        SendChosen,
        TakeBoardValues,
    };

    explicit TCompareDialog(const QList<Line>& lines, QWidget* parent = nullptr);

    Action ChosenAction() const { return m_action; }
    // Positions in the lines given of the ticked lines.
    QList<int> Chosen() const;
    QTableWidget* Table() const { return m_table; }

private:
    void Finish(Action action);

    QTableWidget* m_table;
    Action m_action = CloseAction;
};

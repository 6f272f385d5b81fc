#pragma once

#include "TMidiMonitor.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QUndoStack;
class TItemChoice;
class TPageModel;
class TStringGrid;
class TZr5Com;

// Tab "MIDI Custom CC": the controller translation grid, the target list and
// the monitor of the last MIDI message received.
//
// The row step runs for every user choice of a row (a click, also on the
// row selected already, a keyboard move), for a row the monitor selects, after
// every change of text typed into the grid and once more when the cell
// editor closes, and after a choice in the list; it shows the row's target in
// the list and the hint and, while a board is connected, writes it to the
// controller's translation slot when the cell holds a target the slot takes.
// A typed target that is none is refused when its editor closes.
class TMidiCCPage : public QWidget
{
    Q_OBJECT

public:
    // The column that names each row's target, kept current with it.
    static constexpr auto kTargetNameTitle = "Target Name";
    // Every column's width before a file is loaded; the names' column keeps
    // at least that.
    static constexpr int kTargetNameWidth = 40;

    explicit TMidiCCPage(QWidget* parent = nullptr);

    TStringGrid* StringGrid3() const { return m_grid; }
    QListWidget* MidiCCListBox() const { return m_list; }
    QLineEdit* EditMidiRec() const { return m_editMidiRec; }
    QProgressBar* GaugeMIDIdata() const { return m_gauge; }
    QLabel* MIDIccHint() const { return m_hint; }

    // Shows the model's MIDI CC table and, in MidiCCListBox, its targets.
    void Bind(TPageModel* model);
    // The row step writes through com, non-volatile while nonVolatile is
    // ticked; nothing is written while com is not connected.
    void SetBoard(TZr5Com* com, const QCheckBox* nonVolatile);
    // Each list choice and typed cell becomes a step of stack; undoing it
    // writes the old text back and, when the edit went to the board, writes
    // the row's target again as the edit did.
    void SetUndoStack(QUndoStack* stack) { m_undo = stack; }
    // MidiCCListBox takes the names of the model's target list, position for
    // position, after the list was rebuilt or the buttons were appended.
    void ShowMidiTargets();

    // The "Target Name" column of a row, or of every row, as its target
    // names it now ("(not assigned)" for 0, nothing for a number that is no
    // target); a table without that column is left alone.
    void ShowTargetName(int row);
    void ShowTargetNames();
    // The same names written into model's table while no page shows it, so
    // that what is saved or compared does not wait for the page.
    static void NameTargets(TPageModel& model);

    // The selected row's target in the list and the hint, as the row step
    // shows them, without writing to the board; false when no row is
    // selected.
    bool ShowRow();

    // The row step.
    void StringGrid3Click();
    void StringGrid3SetEditText(int col, int row, const QString& text);
    // The list choice: the chosen target into column 2 of the selected row.
    void MidiCCListBoxClick();
    // Asks the board for the last MIDI message and takes the reply as
    // MidiMonitorStep does. False when the reply never came because the
    // cable is gone: that is no message, nothing is shown, and the lost link
    // is the caller's to handle.
    bool MidiMonitorQuery();
    // One reply of the monitor query: shown, and a moved controller moves the
    // gauge and selects its row, unless the user is at work on the page.
    void MidiMonitorStep(int reply);
    // A cell editor is open, or a mouse button is down on the grid or the
    // target list: a row or target is being chosen.
    bool UserAtWork() const;
    int LastMidiValue() const { return m_monitor.LastMidiValue(); }

private:
    // Writes row's target to its translation slot when the cell holds one the
    // slot takes; true when it was written.
    bool SendRow(int row, bool nonVolatile);
    // Names row's target in column col of model's table; true when the
    // cell changed.
    static bool NameTarget(TPageModel& model, int col, int row);
    void RecordEdit(int col, int row, const QString& before, bool sent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TStringGrid* m_grid;
    QListWidget* m_list;
    QLineEdit* m_editMidiRec;
    QProgressBar* m_gauge;
    QLabel* m_hint;
    TItemChoice* m_gridChoice;
    TItemChoice* m_listChoice;
    TPageModel* m_model = nullptr;
    TZr5Com* m_com = nullptr;
    const QCheckBox* m_nonVolatile = nullptr;
    QUndoStack* m_undo = nullptr;
    TMidiMonitor m_monitor;
    bool m_pressed = false;
    bool m_refreshingNames = false;
};

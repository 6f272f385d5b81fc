#include "TAvrUpdateView.h"

#include "TLiveSend.h"
#include "TPageArea.h"

#include <QInputDialog>
#include <QUndoStack>
#include <QWidget>

void TAvrUpdateView::Repaint()
{
    m_window.repaint();
}

void TAvrUpdateView::ShowTables()
{
    m_pageArea.ShowGrids();
    // The pages now hold the board's values or a backup set's: an earlier
    // step would put back a table or a value of another time.
    if (QUndoStack* undo = m_pageArea.LiveSend()->UndoStack())
        undo->clear();
}

void TAvrUpdateView::StateToControls()
{
    m_stateToControls();
}

void TAvrUpdateView::ControlsToState()
{
    m_controlsToState();
}

int TAvrUpdateView::ChooseBackupSet(const QStringList& sets)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        &m_window, QStringLiteral("Restore from Backup"),
        QStringLiteral("Backup sets, newest first. The chosen set replaces the board's settings:"),
        sets, 0, false, &ok);
    return ok ? int(sets.indexOf(chosen)) : -1;
}

#include "TAvrUpdateView.h"

#include "TPageArea.h"

#include <QInputDialog>
#include <QWidget>

void TAvrUpdateView::Repaint()
{
    m_window.repaint();
}

void TAvrUpdateView::ShowTables()
{
    m_pageArea.ShowGrids();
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

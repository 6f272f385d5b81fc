#include "TAvrUpdateView.h"

#include "TForm1.h"
#include "TMidiCCPage.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TRotaryPage.h"
#include "TStringGrid.h"

#include <QInputDialog>

void TAvrUpdateView::Repaint()
{
    m_form.repaint();
}

void TAvrUpdateView::ShowTables()
{
    m_form.PageArea()->OrganPage()->StringGrid1()->ShowTable();
    m_form.PageArea()->MidiCCPage()->StringGrid3()->ShowTable();
    m_form.PageArea()->RotaryPage()->StringGrid2()->ShowTable();
}

void TAvrUpdateView::StateToControls()
{
    m_form.StateToControls();
}

void TAvrUpdateView::ControlsToState()
{
    m_form.ControlsToState();
}

int TAvrUpdateView::ChooseBackupSet(const QStringList& sets)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        &m_form, QStringLiteral("Restore from Backup"),
        QStringLiteral("Backup sets, newest first. The chosen set replaces the board's settings:"),
        sets, 0, false, &ok);
    return ok ? int(sets.indexOf(chosen)) : -1;
}

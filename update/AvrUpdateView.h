#pragma once

#include <QString>
#include <QStringList>

// What the controller update needs of the main window beyond the console and
// the connection: the pages showing the backup set, and the choice of a set.
class AvrUpdateView
{
public:
    virtual ~AvrUpdateView() = default;

    // Lets the window draw itself before the tool takes over.
    virtual void Repaint() = 0;
    // The page tables were replaced: the grids show them again, and no
    // earlier edit of the pages can be undone.
    virtual void ShowTables() = 0;
    // The preset pages and tables, see TPresetPages.
    virtual void StateToControls() = 0;
    virtual void ControlsToState() = 0;
    // Lets the user pick one of the backup sets (newest first); the index
    // chosen, or -1 when the user cancels.
    virtual int ChooseBackupSet(const QStringList& sets) = 0;
};

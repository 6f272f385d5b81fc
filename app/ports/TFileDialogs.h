#pragma once

#include "Prompter.h"

#include <QString>

// The program's open and save dialogs as the user meets them. Every use asks
// with a request of its own (title, selected filter, default suffix), built
// from the dialog's fixed filter list and starting folder; the next dialog of
// the same kind opens at the file chosen last.
class TFileDialogs
{
public:
    // Both dialogs start in folder until a file is chosen.
    explicit TFileDialogs(const QString& folder = QString());

    // What a dialog of each kind offers before a use sets it up.
    Prompter::FileRequest OpenRequest() const { return m_open; }
    Prompter::FileRequest SaveRequest() const { return m_save; }

    // A request for one use, with filter selected (added to the list when
    // the dialog does not offer it).
    Prompter::FileRequest Open(const QString& title, const QString& filter,
                               const QString& suffix) const;
    Prompter::FileRequest Save(const QString& title, const QString& filter,
                               const QString& suffix) const;

    // A file was chosen in a dialog of that kind.
    void OpenChosen(const QString& path);
    void SaveChosen(const QString& path);

    // The open dialog the update flows ask with copies of; they write back
    // the file chosen, which is remembered like any other open choice.
    Prompter::FileRequest& UpdateDialog() { return m_open; }

private:
    Prompter::FileRequest m_open;
    Prompter::FileRequest m_save;
};

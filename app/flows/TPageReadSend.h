#pragma once

#include "TCompareDialog.h"
#include "TGuard.h"
#include "TPageTransfer.h"

#include <QObject>

#include <functional>

class OperationHost;
class Prompter;
class TFileDialogs;
class TBoardImage;
class TMainMenu;
class TOperationGuard;
class TPageArea;
class TPageModel;
class TPageTable;
class TPresetTable;
class TPresetPages;
class TZr5Com;

// "Get Params" and "Send Params" on the page shown, and what a change of tab
// does to the page buttons and the board's preset choice. The loops are
// TPageTransfer's; this decides what each tab reads or sends and what is
// shown afterwards. It wires the page buttons, their menu items and the
// tab choice itself; each runs as a guarded operation.
class TPageReadSend : public QObject
{
    Q_OBJECT

public:
    // linkLost runs the no-response procedure when the cable is pulled in
    // the middle of a page; operations tells whether another operation runs.
    TPageReadSend(TPageArea& area, TMainMenu& menu, TPresetPages& presets, TZr5Com& com,
                  TPageModel& pages, OperationHost& host, const TOperationGuard& operations,
                  TNamedGuard guard, std::function<void()> linkLost);

    // Each prints its first console line and, unless it was stopped (by
    // the user, a lost link or a silent board), "Done." or a warning that
    // counts the parameters that did not answer; on the Advanced and
    // Factory tabs nothing else happens.
    void ReadAllClick();
    void SendAllClick();
    // Like SendAllClick, but only the rows or preset entries whose value
    // differs from what the board confirmed, or whose board value is
    // unknown; says how many it wrote.
    void SendChangedClick();
    // Reads the page shown from the board into the board image, not into
    // the page, and lists the differences in TCompareDialog, from which the
    // chosen rows are sent or the board's values taken into the page.
    void CompareWithBoardClick();
    // Asks for a page or preset file of the page shown and lists where it
    // differs from the page, in the same dialog: the chosen rows' file values
    // are sent to the board (and into the page) or taken into the page only.
    // A file that cannot be read, or is no file of the page, is an error and
    // changes nothing.
    void CompareWithFileClick();
    // Reads and sends record what the board confirmed there.
    void SetBoardImage(TBoardImage* image) { m_image = image; }
    // Where Compare with File asks for its file.
    void SetFiles(Prompter* prompter, TFileDialogs* dialogs)
    {
        m_prompter = prompter;
        m_dialogs = dialogs;
    }
    // The user chose another tab (and once at start-up).
    void PageControl1Change();

private:
    int ShownTab() const;
    // The part of a tab change that asks nothing of the board: the editors
    // hidden, the page buttons shown and enabled for the tab. Returns it.
    int ShowTabControls();
    // The table of the Organ, Rotary or MIDI CC tab shown, with the name its
    // console lines use; null on the other tabs.
    TPageTable* ShownTable(QString& name) const;
    // The preset table of the Upper or Lower tab shown; null on the others.
    TPresetTable* ShownPresets() const;
    // The tab shown holds a page table or a preset table.
    bool ShowsPageParameters() const;
    // Warns and answers false on a tab without page parameters.
    bool ShowsAPage();
    int UpperPresetChosen() const;
    int LowerPresetChosen() const;

    void Connect(TMainMenu& menu);
    // Clears the cancel flag, prints the first line and gives the loops
    // their link-lost handler and the board image.
    TPageTransfer StartTransfer(const QString& firstLine);
    // The dialog over what differs; then the chosen rows are sent or taken.
    // False when a send from the dialog was stopped.
    bool ShowTableDifferences(TPageTransfer& transfer, TPageTable& table, const QString& pageName);
    bool ShowPresetDifferences(TPageTransfer& transfer, TPresetTable& table);
    // The table rows or preset entries where file differs from the page.
    void CompareTableWithFile(TPageTable& table, const QString& pageName, const TPageTable& file);
    void ComparePresetsWithFile(TPresetTable& table, const TPresetTable& file);
    // Lists the lines (one per row or entry key) in the dialog and writes
    // the chosen file values into the page with take; chosen gets their keys.
    TCompareDialog::Action TakeFileValues(const QList<int>& keys,
                                          const QList<TCompareDialog::Line>& lines, int compared,
                                          QList<int>& chosen,
                                          const std::function<void(int, int)>& take);
    // Lists the lines (one per row or entry key) in the dialog; chosen gets
    // the keys of the lines the user ticked.
    TCompareDialog::Action ChooseLines(const QList<int>& keys,
                                       const QList<TCompareDialog::Line>& lines,
                                       TCompareDialog::Against against, QList<int>& chosen);
    // Keeps values taken into table (from the board or a file) as one step:
    // undo puts before back. As after an import, nothing is sent either way.
    void RecordTaken(TPageTable& table, const TPageTable& before, const QString& text);

    TPageArea& m_area;
    TPresetPages& m_presets;
    TZr5Com& m_com;
    TPageModel& m_pages;
    OperationHost& m_host;
    const TOperationGuard& m_operations;
    TNamedGuard m_guard;
    std::function<void()> m_linkLost;
    TBoardImage* m_image = nullptr;
    Prompter* m_prompter = nullptr;
    TFileDialogs* m_dialogs = nullptr;
};

#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QUndoStack;
class TAdvancedPage;
class TClickPanel;
class TFactoryPage;
class TBoardImage;
class TLiveSend;
class TLowerPage;
class TMidiCCPage;
class TOrganPage;
class TPageModel;
class TRotaryPage;
class TStringGrid;
class TUpperPage;
class TValueEditors;
class TZr5Com;

// The left half: page read/send over the page control with its seven tabs,
// and the in-grid value editors that float over the Organ and Rotary grids.
class TPageArea : public QWidget
{
    Q_OBJECT

public:
    enum Tab
    {
        OrganTab,
        RotaryTab,
        MidiCCTab,
        UpperTab,
        LowerTab,
        AdvancedTab,
        FactoryTab
    };

    explicit TPageArea(QWidget* parent = nullptr);
    ~TPageArea() override;

    // The grids show the model's tables and edits go to the board through
    // com; the window binds them once both exist.
    void Bind(TPageModel* model, TZr5Com* com);
    // Every page edit becomes a step of stack.
    void SetUndoStack(QUndoStack* stack);
    // After a load: the three grids and the MIDI target list take what the
    // model now holds.
    void ShowPageTables();
    // The values of the three page tables changed, their rows and the
    // target list did not.
    void ShowGrids();
    // The MIDI target list was loaded anew.
    void ShowMidiTargets();
    // Closes a cell editor open on any grid, so that a whole page read,
    // sent or written to a file holds only values the page's check took,
    // never the text still being typed.
    void FinishEditing();
    // What the board confirmed: the grids mark the values that differ from
    // it, edits record what they wrote, and each page tab's caption counts
    // its differing rows, as "Organ (3)", while a board is there.
    void ShowBoardImage(TBoardImage* image, const TPageModel* model);
    void CountBoardDifferences();

    QPushButton* SendAll() const { return m_sendAll; }
    QPushButton* ReadAll() const { return m_readAll; }
    QCheckBox* CheckboxEEwrite() const { return m_eeWrite; }
    // Beside SendAll: writes only what the board does not already hold.
    QPushButton* SendChanged() const { return m_sendChanged; }
    QTabWidget* PageControl1() const { return m_pageControl; }

    // A page other than the Organ page is built when it is first shown or
    // asked for here, bound and filled as if it had been there from the
    // start: a start-up does not pay for pages nobody looks at.
    TOrganPage* OrganPage() const { return m_organ; }
    TRotaryPage* RotaryPage();
    TMidiCCPage* MidiCCPage();
    TUpperPage* UpperPage();
    TLowerPage* LowerPage();
    TAdvancedPage* AdvancedPage();
    TFactoryPage* FactoryPage();
    bool PageBuilt(Tab tab) const;
    // What the window binds a page to (its flows, the state it shows) runs
    // as the page is built; the window hands it over before anything can
    // ask for the page.
    void SetUpperSetUp(std::function<void(TUpperPage&)> setUp);
    void SetLowerSetUp(std::function<void(TLowerPage&)> setUp);
    void SetAdvancedSetUp(std::function<void(TAdvancedPage&)> setUp);
    void SetFactorySetUp(std::function<void(TFactoryPage&)> setUp);

    QComboBox* ComboBox1() const { return m_comboBox1; }
    TClickPanel* Panel1() const { return m_panel1; }
    QScrollBar* ScrollBar1() const { return m_scrollBar1; }
    TValueEditors* ValueEditors() const { return m_editors.get(); }
    TLiveSend* LiveSend() const { return m_liveSend.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildShownPage();
    // Into the empty frame that holds its tab.
    void PlaceInFrame(QWidget* page, Tab tab);
    // Builds page into its tab, once, and runs the window's set-up on it.
    template <class Page>
    Page* BuildOnce(Page*& page, Tab tab, const std::function<void(Page&)>& setUp);
    // Keeps setUp for page, and runs it at once on a page already built.
    template <class Page>
    void KeepSetUp(std::function<void(Page&)>& kept, Page* page, std::function<void(Page&)> setUp);
    // Fills a page as the area's bindings stand.
    void SetUpRotaryPage();
    void SetUpMidiCCPage();
    // Counts grid's differences from the board as its table changes.
    void WatchGrid(TStringGrid* grid);
    // The grids of the table pages built so far; a page not built yet
    // shows its table when it is.
    QList<TStringGrid*> BuiltGrids() const;

    QPushButton* m_sendAll;
    QPushButton* m_readAll;
    QCheckBox* m_eeWrite;
    QPushButton* m_sendChanged = nullptr;
    TBoardImage* m_boardImage = nullptr;
    const TPageModel* m_boardModel = nullptr;
    QStringList m_plainCaptions;
    QTabWidget* m_pageControl;
    TOrganPage* m_organ;
    // Each late page's tab holds an empty frame until the page is built into it.
    TRotaryPage* m_rotary = nullptr;
    TMidiCCPage* m_midiCC = nullptr;
    TUpperPage* m_upper = nullptr;
    TLowerPage* m_lower = nullptr;
    TAdvancedPage* m_advanced = nullptr;
    TFactoryPage* m_factory = nullptr;
    std::function<void(TUpperPage&)> m_setUpUpper;
    std::function<void(TLowerPage&)> m_setUpLower;
    std::function<void(TAdvancedPage&)> m_setUpAdvanced;
    std::function<void(TFactoryPage&)> m_setUpFactory;
    TPageModel* m_model = nullptr;
    TZr5Com* m_com = nullptr;
    QUndoStack* m_undoStack = nullptr;
    QComboBox* m_comboBox1;
    TClickPanel* m_panel1;
    QScrollBar* m_scrollBar1;
    std::unique_ptr<TLiveSend> m_liveSend;
    // Destroyed before the controls it serves, so that no step runs while
    // the window comes apart.
    std::unique_ptr<TValueEditors> m_editors;
};

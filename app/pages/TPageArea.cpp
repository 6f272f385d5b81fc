#include "TPageArea.h"

#include "TAdvancedPage.h"
#include "TBoardImage.h"
#include "TClickPanel.h"
#include "TControls.h"
#include "TFactoryPage.h"
#include "THint.h"
#include "TLiveSend.h"
#include "TLowerPage.h"
#include "TMidiCCPage.h"
#include "TOrganPage.h"
#include "TPageModel.h"
#include "TPageTableModel.h"
#include "TRotaryPage.h"
#include "TStringGrid.h"
#include "TUpperPage.h"
#include "TValueEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

TPageArea::TPageArea(QWidget* parent)
    : QWidget(parent),
      m_sendAll(TControls::Button(this, "SendAll", "Send Params",
                                  "Send all params of active tab to ZR5 and store to EEPROM")),
      m_readAll(TControls::Button(this, "ReadAll", "Get Params",
                                  "Read all params from ZR5 to active tab")),
      m_eeWrite(TControls::CheckBox(this, "CheckboxEEwrite", "Non-volatile Write",
                                    "Write changes immediately to non-volatile EEPROM")),
      m_pageControl(new QTabWidget(this)), m_organ(new TOrganPage),
      m_comboBox1(new QComboBox(this)), m_panel1(new TClickPanel("Panel1", this)),
      m_scrollBar1(new QScrollBar(Qt::Horizontal, this))
{
    setObjectName("PageArea");
    m_pageControl->setObjectName("PageControl1");
    THint::Apply(m_pageControl,
                 "Read Params / Write Params will update only displayed page of parameters");
    const auto frame = [] {
        auto* frame = new QWidget;
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        return frame;
    };
    m_pageControl->addTab(m_organ, "Organ");
    m_pageControl->addTab(frame(), "Rotary");
    m_pageControl->addTab(frame(), "MIDI Custom CC");
    m_pageControl->addTab(frame(), "Upper");
    m_pageControl->addTab(frame(), "Lower");
    m_pageControl->addTab(frame(), "Advanced");
    m_pageControl->addTab(frame(), "Factory");
    // Before anyone else hears of the change, so that whoever does finds the
    // page there.
    connect(m_pageControl, &QTabWidget::currentChanged, this, &TPageArea::BuildShownPage);
    m_pageControl->installEventFilter(this);

    m_sendChanged = TControls::Button(
        this, "SendChanged", "Send Changed Params",
        "Send only the params of active tab that differ from ZR5 and store them to EEPROM");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_sendAll);
    buttons->addWidget(m_sendChanged);
    buttons->addWidget(m_readAll);
    buttons->addWidget(m_eeWrite);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_pageControl, 1);

    // The editors are children of this area, outside any layout, so that
    // one slider and one list can be placed over either grid.
    m_comboBox1->setObjectName("ComboBox1");
    m_comboBox1->setEditable(false);
    m_comboBox1->setMaxVisibleItems(99);
    QFont listFont = m_comboBox1->font();
    listFont.setPixelSize(10);
    listFont.setBold(true);
    m_comboBox1->setFont(listFont);
    QPalette listColours = m_comboBox1->palette();
    listColours.setColor(QPalette::Text, Qt::blue);
    listColours.setColor(QPalette::ButtonText, Qt::blue);
    m_comboBox1->setPalette(listColours);
    THint::Apply(m_comboBox1, "Select option from drop-down menu");

    THint::Apply(m_panel1, "Click to toggle ON/OFF");

    m_scrollBar1->setObjectName("ScrollBar1");
    m_scrollBar1->setRange(0, 255);
    m_scrollBar1->setPageStep(5);
    m_scrollBar1->setSingleStep(1);

    m_comboBox1->hide();
    m_panel1->hide();
    m_scrollBar1->hide();

    m_liveSend = std::make_unique<TLiveSend>();
    m_editors = std::make_unique<TValueEditors>(*this);
}

TPageArea::~TPageArea() = default;

bool TPageArea::eventFilter(QObject* watched, QEvent* event)
{
    // The tab widget lays its pages out only once it is visible, after they
    // have been shown at the largest page's size hint. With the big pages
    // not built yet, that hint is small, and a grid shown that narrow
    // scrolls its current cell into view and stays scrolled when it widens:
    // the pages are given the tab widget's room before they are shown.
    if (watched == m_pageControl && event->type() == QEvent::Resize &&
        !m_pageControl->isVisible()) {
        if (auto* stack =
                m_pageControl->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
            stack->resize(m_pageControl->size());
    }
    return QWidget::eventFilter(watched, event);
}

void TPageArea::Bind(TPageModel* model, TZr5Com* com)
{
    m_model = model;
    m_com = com;
    m_liveSend->Bind(com, m_eeWrite);
    m_organ->Bind(model, m_liveSend.get());
    if (m_rotary)
        m_rotary->Bind(model);
    if (m_midiCC) {
        m_midiCC->Bind(model);
        m_midiCC->SetBoard(com, m_eeWrite);
    }
    m_editors->Bind(model, m_liveSend.get());
}

void TPageArea::SetUndoStack(QUndoStack* stack)
{
    m_undoStack = stack;
    m_liveSend->SetUndoStack(stack);
    if (m_midiCC)
        m_midiCC->SetUndoStack(stack);
}

template <class Page>
Page* TPageArea::BuildOnce(Page*& page, Tab tab, const std::function<void(Page&)>& setUp)
{
    if (!page) {
        page = new Page;
        PlaceInFrame(page, tab);
        if (setUp)
            setUp(*page);
    }
    return page;
}

TRotaryPage* TPageArea::RotaryPage()
{
    return BuildOnce<TRotaryPage>(m_rotary, RotaryTab, [this](TRotaryPage&) { SetUpRotaryPage(); });
}

TMidiCCPage* TPageArea::MidiCCPage()
{
    return BuildOnce<TMidiCCPage>(m_midiCC, MidiCCTab, [this](TMidiCCPage&) { SetUpMidiCCPage(); });
}

template <class Page>
void TPageArea::KeepSetUp(std::function<void(Page&)>& kept, Page* page,
                          std::function<void(Page&)> setUp)
{
    kept = std::move(setUp);
    if (page && kept)
        kept(*page);
}

TUpperPage* TPageArea::UpperPage()
{
    return BuildOnce(m_upper, UpperTab, m_setUpUpper);
}

TLowerPage* TPageArea::LowerPage()
{
    return BuildOnce(m_lower, LowerTab, m_setUpLower);
}

TAdvancedPage* TPageArea::AdvancedPage()
{
    return BuildOnce(m_advanced, AdvancedTab, m_setUpAdvanced);
}

TFactoryPage* TPageArea::FactoryPage()
{
    return BuildOnce(m_factory, FactoryTab, m_setUpFactory);
}

void TPageArea::SetUpperSetUp(std::function<void(TUpperPage&)> setUp)
{
    KeepSetUp(m_setUpUpper, m_upper, std::move(setUp));
}

void TPageArea::SetLowerSetUp(std::function<void(TLowerPage&)> setUp)
{
    KeepSetUp(m_setUpLower, m_lower, std::move(setUp));
}

void TPageArea::SetAdvancedSetUp(std::function<void(TAdvancedPage&)> setUp)
{
    KeepSetUp(m_setUpAdvanced, m_advanced, std::move(setUp));
}

void TPageArea::SetFactorySetUp(std::function<void(TFactoryPage&)> setUp)
{
    KeepSetUp(m_setUpFactory, m_factory, std::move(setUp));
}

void TPageArea::PlaceInFrame(QWidget* page, Tab tab)
{
    QWidget* frame = m_pageControl->widget(tab);
    frame->layout()->addWidget(page);
    // A child added to a frame on the screen would show only once the
    // events are processed, and lay itself out only then; the caller may
    // use the page at once.
    page->show();
    frame->layout()->activate();
    // The tab key walks the page where its frame stands, as it would walk a
    // page built with the others, not after every other control. The order
    // is set only from a control that takes focus: the frame takes it for
    // that moment.
    QList<QWidget*> focusable;
    for (QWidget* w = page->nextInFocusChain(); page->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            focusable << w;
    frame->setFocusPolicy(Qt::TabFocus);
    QWidget* before = frame;
    for (QWidget* w : focusable) {
        QWidget::setTabOrder(before, w);
        before = w;
    }
    frame->setFocusPolicy(Qt::NoFocus);
}

bool TPageArea::PageBuilt(Tab tab) const
{
    // The Organ page is its own tab; every other tab holds an empty frame
    // until its page is built into it.
    if (tab == OrganTab)
        return true;
    const QWidget* frame = m_pageControl->widget(tab);
    return frame && frame->layout()->count() > 0;
}

void TPageArea::BuildShownPage()
{
    switch (m_pageControl->currentIndex()) {
    case RotaryTab:
        RotaryPage();
        break;
    case MidiCCTab:
        MidiCCPage();
        break;
    case UpperTab:
        UpperPage();
        break;
    case LowerTab:
        LowerPage();
        break;
    case AdvancedTab:
        AdvancedPage();
        break;
    case FactoryTab:
        FactoryPage();
        break;
    default:
        break;
    }
}

void TPageArea::SetUpRotaryPage()
{
    TStringGrid* grid = m_rotary->StringGrid2();
    // Set before the table is shown, so that a file's own further columns
    // keep the default width.
    grid->SetColWidth(1, 200);
    grid->SetColWidth(2, 162);
    m_rotary->Bind(m_model);
    m_editors->WatchRotaryPage(m_rotary);
    WatchGrid(grid);
}

void TPageArea::SetUpMidiCCPage()
{
    // The table, its target names and the target list, as loaded.
    m_midiCC->Bind(m_model);
    m_midiCC->SetBoard(m_com, m_eeWrite);
    m_midiCC->SetUndoStack(m_undoStack);
    WatchGrid(m_midiCC->StringGrid3());
    // What the selected row's target is, as start-up shows it; the board
    // hears nothing of a page that is merely shown.
    m_midiCC->ShowRow();
}

void TPageArea::ShowPageTables()
{
    ShowGrids();
    ShowMidiTargets();
}

void TPageArea::ShowGrids()
{
    for (TStringGrid* grid : BuiltGrids())
        grid->ShowTable();
    m_editors->TableReplaced();
}

void TPageArea::FinishEditing()
{
    for (TStringGrid* grid : BuiltGrids())
        grid->FinishEditing();
}

QList<TStringGrid*> TPageArea::BuiltGrids() const
{
    QList<TStringGrid*> grids{m_organ->StringGrid1()};
    if (m_rotary)
        grids.append(m_rotary->StringGrid2());
    if (m_midiCC)
        grids.append(m_midiCC->StringGrid3());
    return grids;
}

void TPageArea::ShowMidiTargets()
{
    if (m_midiCC)
        m_midiCC->ShowMidiTargets();
    else if (m_model)
        TMidiCCPage::NameTargets(*m_model);
}

void TPageArea::ShowBoardImage(TBoardImage* image, const TPageModel* model)
{
    m_boardImage = image;
    m_boardModel = model;
    m_liveSend->SetBoardImage(image);
    if (m_plainCaptions.isEmpty())
        for (int tab = 0; tab < m_pageControl->count(); ++tab)
            m_plainCaptions << m_pageControl->tabText(tab);
    for (TStringGrid* grid : BuiltGrids())
        WatchGrid(grid);
    // The preset controls change their tables without a signal of the model:
    // whoever runs them calls CountBoardDifferences.
    connect(m_pageControl, &QTabWidget::currentChanged, this, &TPageArea::CountBoardDifferences,
            Qt::UniqueConnection);
    if (image)
        connect(image, &TBoardImage::Changed, this, &TPageArea::CountBoardDifferences,
                Qt::UniqueConnection);
    CountBoardDifferences();
}

void TPageArea::WatchGrid(TStringGrid* grid)
{
    auto* tableModel = qobject_cast<TPageTableModel*>(grid->model());
    tableModel->SetBoardImage(m_boardImage);
    // An edit, a read, a load or an import changes the table.
    connect(tableModel, &QAbstractItemModel::dataChanged, this, &TPageArea::CountBoardDifferences,
            Qt::UniqueConnection);
    connect(tableModel, &QAbstractItemModel::modelReset, this, &TPageArea::CountBoardDifferences,
            Qt::UniqueConnection);
    connect(tableModel, &QAbstractItemModel::rowsInserted, this, &TPageArea::CountBoardDifferences,
            Qt::UniqueConnection);
}

void TPageArea::CountBoardDifferences()
{
    if (m_plainCaptions.isEmpty())
        return;
    const bool counting = m_boardImage && m_boardModel && m_boardImage->BoardPresent();
    for (int tab = OrganTab; tab <= LowerTab; ++tab) {
        qsizetype differing = 0;
        if (counting) {
            switch (tab) {
            case OrganTab:
                differing = m_boardImage->ChangedRows(m_boardModel->organ()).size();
                break;
            case RotaryTab:
                differing = m_boardImage->ChangedRows(m_boardModel->rotary()).size();
                break;
            case MidiCCTab:
                differing = m_boardImage->ChangedRows(m_boardModel->midiCC()).size();
                break;
            case UpperTab:
                differing = m_boardImage->ChangedEntries(m_boardModel->upperPresets()).size();
                break;
            default:
                differing = m_boardImage->ChangedEntries(m_boardModel->lowerPresets()).size();
                break;
            }
        }
        const QString& plain = m_plainCaptions[tab];
        const QString caption =
            differing ? QStringLiteral("%1 (%2)").arg(plain).arg(differing) : plain;
        // A new caption lays the tab bar out again: only when it changes.
        if (m_pageControl->tabText(tab) != caption)
            m_pageControl->setTabText(tab, caption);
    }
}

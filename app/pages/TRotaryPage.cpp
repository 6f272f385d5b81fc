#include "TRotaryPage.h"

#include "TColumnFit.h"
#include "THint.h"
#include "TPageCheck.h"
#include "TPageModel.h"
#include "TStringGrid.h"

#include <QVBoxLayout>

TRotaryPage::TRotaryPage(QWidget* parent)
    : QWidget(parent), m_grid(new TStringGrid("StringGrid2", 129, 3, 2, kDefaultWidth, this))
{
    setObjectName("TabSheet2");
    THint::Apply(m_grid, "Organ default settings - Click on value to edit");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_grid);

    connect(m_grid, &TStringGrid::cellClicked, this, &TRotaryPage::StringGrid2Click);
    connect(m_grid, &TStringGrid::currentCellChanged, this, &TRotaryPage::StringGrid2Click);
    connect(m_grid, &TStringGrid::TopLeftChanged, this, &TRotaryPage::Scrolled);
    // A table shown anew (a file, a page read) may bring longer texts.
    connect(m_grid->model(), &QAbstractItemModel::headerDataChanged, this,
            &TRotaryPage::FitColumns);
}

void TRotaryPage::FitColumns()
{
    // A rotary file may bring the columns an organ file has.
    for (const char* title : {"Editor", "Comment"})
        TColumnFit::FitTitled(*m_grid, QString::fromLatin1(title), kDefaultWidth);
}

void TRotaryPage::Bind(TPageModel* model)
{
    m_grid->BindTable(model ? &model->rotary() : nullptr);
    m_grid->SetValueCheck([model](int col, int row, const QString& text) {
        if (!model || col != TPageTable::valueColumn)
            return QString();
        return TPageCheck::ValueFault(TPageCheck::Page::Rotary, model->rotary(), row, text);
    });
}

void TRotaryPage::StringGrid2Click()
{
    emit EditorsNeedPlacing();
}

#include "TCompareDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TCompareDialog::TCompareDialog(const QList<Line>& lines, QWidget* parent, Against against)
    : QDialog(parent), m_table(new QTableWidget(int(lines.size()), 4, this))
{
    const bool file = against == File;
    setObjectName("CompareDialog");
    setWindowTitle(file ? QStringLiteral("Compare with File")
                        : QStringLiteral("Compare with Board"));
    m_table->setObjectName("Differences");
    m_table->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Name"),
                                        QStringLiteral("Page"),
                                        file ? QStringLiteral("File") : QStringLiteral("Board")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    for (int i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        auto* parameter = new QTableWidgetItem(QString::number(line.parameter));
        parameter->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        parameter->setCheckState(Qt::Checked);
        m_table->setItem(i, 0, parameter);
        m_table->setItem(i, 1, new QTableWidgetItem(line.name));
        m_table->setItem(i, 2, new QTableWidgetItem(QString::number(line.pageValue)));
        m_table->setItem(i, 3,
                         new QTableWidgetItem(line.boardValue ? QString::number(*line.boardValue)
                                                              : QStringLiteral("unknown")));
    }
    m_table->resizeColumnsToContents();

    auto* send = new QPushButton(QStringLiteral("Send Chosen"), this);
    send->setObjectName("SendChosen");
    auto* take = new QPushButton(
        file ? QStringLiteral("Take File Values") : QStringLiteral("Take Board Values"), this);
    take->setObjectName(file ? "TakeFileValues" : "TakeBoardValues");
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("Close");
    close->setDefault(true);
    connect(send, &QPushButton::clicked, this, [this] { Finish(SendChosen); });
    connect(take, &QPushButton::clicked, this,
            [this, file] { Finish(file ? TakeFileValues : TakeBoardValues); });
    connect(close, &QPushButton::clicked, this, [this] { Finish(CloseAction); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(send);
    buttons->addWidget(take);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    resize(520, 400);
}

QList<int> TCompareDialog::Chosen() const
{
    QList<int> chosen;
    for (int i = 0; i < m_table->rowCount(); ++i)
        if (m_table->item(i, 0)->checkState() == Qt::Checked)
            chosen.append(i);
    return chosen;
}

void TCompareDialog::Finish(Action action)
{
    m_action = action;
    if (action == CloseAction)
        reject();
    else
        accept();
}

#include "TSnapshotsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSnapshotsDialog::TSnapshotsDialog(QWidget* parent)
    : QDialog(parent), m_sets(new QListWidget(this)), m_differences(new QListWidget(this)),
      m_compare(new QPushButton(QStringLiteral("Compare with Board"), this)),
      m_restore(new QPushButton(QStringLiteral("Restore"), this))
{
    setObjectName("SnapshotsDialog");
    setWindowTitle(QString::fromUtf8("Snapshots"));
    m_sets->setObjectName("SnapshotList");
    m_differences->setObjectName("SnapshotDifferences");
    m_compare->setObjectName("BtnCompareSnapshot");
    m_restore->setObjectName("BtnRestoreSnapshot");
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("BtnCloseSnapshots");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_compare);
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Snapshots and update backups, newest first:"), this));
    layout->addWidget(m_sets, 1);
    layout->addLayout(buttons);
    layout->addWidget(
        new QLabel(QStringLiteral("Compare with the board (changed rows first):"), this));
    layout->addWidget(m_differences, 2);
    resize(560, 520);

    connect(m_compare, &QPushButton::clicked, this, [this] { Choose(Action::Compare); });
    connect(m_restore, &QPushButton::clicked, this, [this] { Choose(Action::Restore); });
    connect(close, &QPushButton::clicked, this, [this] { Choose(Action::Close); });
    connect(m_sets, &QListWidget::currentRowChanged, this, [this](int row) {
        m_compare->setEnabled(row >= 0);
        m_restore->setEnabled(row >= 0);
    });
}

void TSnapshotsDialog::Choose(Action action)
{
    m_action = action;
    accept();
}

std::optional<QString> TSnapshotsDialog::SnapshotName()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(parentWidget(), QStringLiteral("Save Snapshot"),
                              QStringLiteral("Name of the snapshot (may be left empty):"),
                              QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return name;
}

SnapshotChoices::Choice TSnapshotsDialog::ChooseSnapshot(const QStringList& labels)
{
    const int before = m_sets->currentRow();
    m_sets->clear();
    m_sets->addItems(labels);
    m_sets->setCurrentRow(labels.isEmpty() ? -1 : qBound(0, before, labels.size() - 1));
    m_compare->setEnabled(!labels.isEmpty());
    m_restore->setEnabled(!labels.isEmpty());
    m_action = Action::Close;
    if (exec() != QDialog::Accepted)
        return {};
    return {m_action, m_sets->currentRow()};
}

void TSnapshotsDialog::ShowDifferences(const QStringList& lines)
{
    m_differences->clear();
    m_differences->addItems(lines);
}

bool TSnapshotsDialog::ConfirmRestore(const QStringList& lines)
{
    QDialog confirm(this);
    confirm.setWindowTitle(QStringLiteral("Restore"));
    auto* list = new QListWidget(&confirm);
    list->addItems(lines);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &confirm);
    connect(buttons, &QDialogButtonBox::accepted, &confirm, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &confirm, &QDialog::reject);
    auto* layout = new QVBoxLayout(&confirm);
    layout->addWidget(
        new QLabel(QStringLiteral("Write this set to the board (non-volatile)? These rows change:"),
                   &confirm));
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    confirm.resize(520, 420);
    ShowDifferences(lines);
    return confirm.exec() == QDialog::Accepted;
}

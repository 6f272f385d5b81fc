#include "TSnapshotsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCompareCaption = QStringLiteral("Compare with the board (changed rows first):");
}

TSnapshotsDialog::TSnapshotsDialog(QWidget* parent)
    : QDialog(parent), m_sets(new QListWidget(this)), m_differences(new QListWidget(this)),
      m_compareCaption(new QLabel(kCompareCaption, this)),
      m_compare(new QPushButton(QStringLiteral("Compare with Board"), this)),
      m_restore(new QPushButton(QStringLiteral("Restore"), this))
{
    setObjectName("SnapshotsDialog");
    setWindowTitle(QString::fromUtf8("Snapshots"));
    m_sets->setObjectName("SnapshotList");
    m_differences->setObjectName("SnapshotDifferences");
    m_compare->setObjectName("BtnCompareSnapshot");
    m_restore->setObjectName("BtnRestoreSnapshot");
    m_compareCaption->setObjectName("SnapshotCompareCaption");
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
    layout->addWidget(m_compareCaption);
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

QString TSnapshotsDialog::ChosenLabel() const
{
    const QListWidgetItem* item = m_sets->currentItem();
    return item ? item->text() : QString();
}

SnapshotChoices::Choice TSnapshotsDialog::ChooseSnapshot(const QStringList& labels)
{
    // By name, not position: a set saved since moves the others down, and
    // the chosen one must stay the one the shown compare was made of.
    const qsizetype before = labels.indexOf(ChosenLabel());
    m_sets->clear();
    m_sets->addItems(labels);
    m_sets->setCurrentRow(labels.isEmpty() ? -1 : static_cast<int>(qMax<qsizetype>(0, before)));
    m_compare->setEnabled(!labels.isEmpty());
    m_restore->setEnabled(!labels.isEmpty());
    m_action = Action::Close;
    if (exec() != QDialog::Accepted)
        return {};
    return {m_action, m_sets->currentRow()};
}

void TSnapshotsDialog::ShowDifferences(const QStringList& lines)
{
    // Which set the rows belong to stays in view while another is chosen.
    const QString chosen = ChosenLabel().simplified();
    m_compareCaption->setText(lines.isEmpty() || chosen.isEmpty()
                                  ? kCompareCaption
                                  : QStringLiteral("Compare of %1 with the board (changed rows "
                                                   "first):")
                                        .arg(chosen));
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
        new QLabel(QStringLiteral("Write %1 to the board (non-volatile)? The rows that change "
                                  "come first:")
                       .arg(ChosenLabel().simplified()),
                   &confirm));
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    confirm.resize(520, 420);
    ShowDifferences(lines);
    return confirm.exec() == QDialog::Accepted;
}

#include "TScreenshots.h"

#include "TCompareDialog.h"
#include "TForm1.h"
#include "TLink.h"
#include "TMainMenu.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TRegistrationField.h"
#include "TStringGrid.h"
#include "TUpperPage.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <utility>

QString TScreenshots::Take(TForm1& form, const TLink& link, const QString& folder)
{
    form.ConnectWithoutDialog();
    if (!link.Connected())
        return QStringLiteral("No board answered; no pictures taken.");
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return QStringLiteral("Cannot make the folder %1.").arg(folder);

    const std::pair<int, const char*> shots[] = {
        {TPageArea::OrganTab, "organ.png"},     {TPageArea::MidiCCTab, "midicc.png"},
        {TPageArea::UpperTab, "upper.png"},     {TPageArea::AdvancedTab, "advanced.png"},
        {TPageArea::FactoryTab, "factory.png"},
    };
    for (const auto& [tab, name] : shots) {
        form.ChooseTab(tab);
        if (tab == TPageArea::UpperTab) {
            // The board's presets first, then a registration as a user types
            // it, so the picture shows the drawbars out, their positions and
            // the marks of those the board does not hold yet.
            form.PageArea()->ReadAll()->click();
            TRegistrationField* registration = form.PageArea()->UpperPage()->EditRegistrationU();
            registration->setText(QStringLiteral("88 8800 000"));
            registration->setModified(true);
            registration->Apply();
        }
        // Let the new page lay itself out and paint before it is grabbed.
        QCoreApplication::processEvents();
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (!form.grab().save(path, "PNG"))
            return QStringLiteral("Cannot write %1.").arg(path);
    }
    return CompareDialog(form, dir.filePath(QStringLiteral("compare.png")));
}

QString TScreenshots::CompareDialog(TForm1& form, const QString& path)
{
    form.ChooseTab(TPageArea::OrganTab);
    TStringGrid* grid = form.PageArea()->OrganPage()->StringGrid1();
    TPageTable* table = grid->Table();
    if (!table || table->dataRowCount() < 6)
        return QStringLiteral("The Organ page has too few rows for %1.").arg(path);
    // Three values turned on the page only, so that the board differs there.
    for (int row : {2, 4, 6}) {
        const int value = table->CellInt(TPageTable::valueColumn, row);
        table->setCell(TPageTable::valueColumn, row, QString::number(value == 0 ? 1 : value - 1));
    }
    grid->ShowTable();

    bool saved = false;
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TCompareDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        grabber.stop();
        QCoreApplication::processEvents();
        saved = dialog->grab().save(path, "PNG");
        dialog->reject();
    });
    grabber.start(0);
    form.MainMenu1()->CompareWithBoard()->trigger();
    grabber.stop();
    return saved ? QString() : QStringLiteral("Cannot write %1.").arg(path);
}

#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "TFileDialogs.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TSession.h"
#include "TZR5Record.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TstAppFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void eachUseAsksWithItsOwnRequestAndOpensAtTheLastChoice();
    void anUpdateChoiceIsWhereTheNextOpenStarts();
};

void TstAppFileDialogs::eachUseAsksWithItsOwnRequestAndOpensAtTheLastChoice()
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    RecordingSound sound;
    TAppEnvironment env;
    env.appPath = dir.path();
    // The shipped tables, so that the exported page reads back.
    env.dataPath = QStringLiteral(ZR5_DATA_DIR);
    env.prompter = &prompter;
    env.sound = &sound;
    TSession session(env);
    TForm1 form(session);
    const QString app = dir.path() + QLatin1Char('/');
    const QString organ = dir.filePath("zr5_my_organ.csv");
    TMainMenu* menu = form.MainMenu1();

    prompter.fileNames.enqueue(organ);
    menu->ExportOrganData1()->trigger();
    menu->ImportUpperPresets1()->trigger(); // cancelled
    menu->ExportLowerPresets1()->trigger(); // cancelled
    prompter.fileNames.enqueue(organ);
    menu->ImportOrganData1()->trigger();
    menu->ImportLowerPresets1()->trigger(); // cancelled

    QCOMPARE(prompter.messages.size(), 0);
    QCOMPARE(session.ZR5Record().OrganParamFile, organ);
    const QList<ScriptedPrompter::FileAsk>& asks = prompter.fileAsks;
    QCOMPARE(asks.size(), 5);
    const struct
    {
        bool save;
        const char* title;
        const char* filter;
        QString fileName;
    } expected[] = {
        {true, "ZR5 Export Organ Data File", "Export Data (*.csv)", QString()},
        // Nothing was chosen in an open dialog yet.
        {false, "ZR5 Import Upper Presets Data File", "Import CSV (zr*.csv)", QString()},
        {true, "ZR5 Export Lower Presets Data File", "Export Data (*.csv)", organ},
        {false, "ZR5 Import Organ Data File", "Import CSV (zr*.csv)", QString()},
        {false, "ZR5 Import Lower Presets Data File", "Import CSV (zr*.csv)", organ},
    };
    for (qsizetype i = 0; i < asks.size(); ++i) {
        const Prompter::FileRequest& request = asks.at(i).request;
        const QByteArray row = QByteArray::number(i);
        QVERIFY2(asks.at(i).save == expected[i].save, row);
        QCOMPARE(request.title, QString::fromLatin1(expected[i].title));
        QCOMPARE(request.filters.value(request.filterIndex),
                 QString::fromLatin1(expected[i].filter));
        QCOMPARE(request.defaultSuffix, QStringLiteral("csv"));
        QCOMPARE(request.initialDir, app);
        QCOMPARE(request.fileName, expected[i].fileName);
        // Each use selects its filter among the dialog's own list, never adding to it.
        QCOMPARE(request.filters.size(), expected[i].save ? 1 : 7);
    }
}

void TstAppFileDialogs::anUpdateChoiceIsWhereTheNextOpenStarts()
{
    TFileDialogs dialogs(QStringLiteral("/home/user/"));
    // What an update flow does with the template once its file was chosen.
    dialogs.UpdateDialog().fileName = QStringLiteral("/boards/fpga_2024.bit");

    const Prompter::FileRequest open =
        dialogs.Open(QStringLiteral("ZR5 Import Organ Data File"),
                     QStringLiteral("Import CSV (zr*.csv)"), QStringLiteral("csv"));
    QCOMPARE(open.fileName, QStringLiteral("/boards/fpga_2024.bit"));
    QCOMPARE(open.initialDir, QStringLiteral("/home/user/"));
    const Prompter::FileRequest save =
        dialogs.Save(QStringLiteral("ZR5 Export Organ Data File"),
                     QStringLiteral("Export Data (*.csv)"), QStringLiteral("csv"));
    QCOMPARE(save.fileName, QString());
}

QTEST_MAIN(TstAppFileDialogs)
#include "tst_app_filedialogs.moc"

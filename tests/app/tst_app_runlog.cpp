#include "FakeClock.h"
#include "ScriptedPrompter.h"
#include "TAppEnvironment.h"
#include "TConsole.h"
#include "TConsoleBox.h"
#include "TForm1.h"
#include "TProgressBox.h"
#include "TRunLog.h"
#include "TSession.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class TstAppRunLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void consoleLinesGoToTheRunLog();
    void saveLogWritesTheConsole();
    void saveLogThatCannotBeWrittenChangesNothing_data();
    void saveLogThatCannotBeWrittenChangesNothing();
    void progressShowsTheFiguresOfTheOperation_data();
    void progressShowsTheFiguresOfTheOperation();

private:
    std::unique_ptr<TForm1> makeWindow();

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<TRunLog> m_log;
    std::unique_ptr<TSession> m_session;
};

void TstAppRunLog::init()
{
    m_prompter = ScriptedPrompter();
    m_clock = std::make_unique<FakeClock>();
    m_log = std::make_unique<TRunLog>();
    QVERIFY(m_log->Open(m_dir.filePath("logs"), "zr5remote",
                        QDateTime(QDate(2026, 12, 12), QTime(19, 20, 1))));
    TRunLog::SetCurrent(m_log.get());
}

void TstAppRunLog::cleanup()
{
    TRunLog::SetCurrent(nullptr);
    m_log.reset();
    m_clock.reset();
}

std::unique_ptr<TForm1> TstAppRunLog::makeWindow()
{
    TAppEnvironment env;
    env.appPath = m_dir.path();
    env.settingsFile = m_dir.filePath("settings.ini");
    env.prompter = &m_prompter;
    m_session = std::make_unique<TSession>(env);
    auto form = std::make_unique<TForm1>(*m_session);
    form->Timer1()->stop();
    form->ConsoleBox()->Clear();
    return form;
}

void TstAppRunLog::consoleLinesGoToTheRunLog()
{
    auto form = makeWindow();
    // Whatever the start-up wrote is not what this test is about.
    QFile::resize(m_log->FilePath(), 0);
    form->Console().ConsoleLine("Connected to ZR5.");
    m_clock->advance(2500);
    form->Console().ReportDone();
    QCOMPARE(fileText(m_log->FilePath()),
             QStringLiteral("2026-12-12 19:20:01.000  Connected to ZR5.\n"
                            "2026-12-12 19:20:03.500  \n"
                            "2026-12-12 19:20:03.500  Done.\n"
                            "2026-12-12 19:20:03.500  \n"));
}

void TstAppRunLog::saveLogWritesTheConsole()
{
    auto form = makeWindow();
    form->Console().ConsoleLine(QString::fromUtf8("Preset „Jazz“ read."));
    form->Console().ConsoleLine("Done.");
    const QString path = m_dir.filePath("saved.log");
    m_prompter.fileNames.enqueue(path);
    form->findChild<QAction*>("SaveLog1")->trigger();
    QCOMPARE(m_prompter.fileAsks.size(), 1);
    QVERIFY(m_prompter.fileAsks.first().save);
    QCOMPARE(fileText(path), QString::fromUtf8("Preset „Jazz“ read.\nDone.\n"));
    QVERIFY(m_prompter.messages.isEmpty());
}

void TstAppRunLog::saveLogThatCannotBeWrittenChangesNothing_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("errorMessages");
    QTest::newRow("dialog cancelled") << QString() << 0;
    // A folder by the chosen name cannot be replaced by a file.
    QTest::newRow("name of a folder") << "old.log" << 1;
}

void TstAppRunLog::saveLogThatCannotBeWrittenChangesNothing()
{
    QFETCH(QString, answer);
    QFETCH(int, errorMessages);
    auto form = makeWindow();
    form->Console().ConsoleLine("new text");
    QTemporaryDir target;
    QVERIFY(QDir(target.path()).mkdir("old.log"));
    m_prompter.fileNames.enqueue(answer.isEmpty() ? answer : target.filePath(answer));
    form->findChild<QAction*>("SaveLog1")->trigger();
    QCOMPARE(m_prompter.messages.size(), errorMessages);
    QVERIFY(QFileInfo(target.filePath("old.log")).isDir());
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"old.log"});
}

void TstAppRunLog::progressShowsTheFiguresOfTheOperation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upload") << "Upload"
                            << "50 % – 64 of 128 blocks – 640 B/s – 0:13 left";
    QTest::newRow("restore") << "Maintenance"
                             << "50 % – 64 of 128 rows – 5.0 rows/s – 0:13 left";
}

void TstAppRunLog::progressShowsTheFiguresOfTheOperation()
{
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    auto form = makeWindow();
    QString during;
    QString afterCancel;
    form->Guarded(operation, [&] {
        if (operation == "Upload")
            form->Console().SetProgressUnit("blocks", 128);
        form->Console().SetProgressMax(128);
        m_clock->advance(12800);
        form->Console().SetProgress(64);
        during = form->ProgressBox()->ProgressText();
        form->ProgressBox()->BtnCancelClick();
        afterCancel = form->ProgressBox()->ProgressText();
    });
    QCOMPARE(during, expected);
    QCOMPARE(afterCancel, QString());

    // A page read after it counts rows again.
    form->Console().SetProgressMax(10);
    m_clock->advance(1000);
    form->Console().SetProgress(5);
    QCOMPARE(form->ProgressBox()->ProgressText(),
             QStringLiteral("50 % – 5 of 10 rows – 5.0 rows/s – 0:01 left"));
}

QTEST_MAIN(TstAppRunLog)
#include "tst_app_runlog.moc"

/*
 * Tests TExternalTool, which runs a helper program found beside the main program, or a fallback,
 * with its parameter text split into arguments by Windows command-line rules. SplitParameters and
 * QuoteInside are pure text functions checked on their own. Prepare settles program, working
 * folder and arguments, and maps port names through a port map. RunExternalTool then runs a real
 * process, while a RecordingHost gathers console lines and counts busy flashes; its onFlash hook
 * lets a test set the cancel flag or advance a FakeClock.
 */
#include "FakeClock.h"
#include "RecordingHost.h"
#include "ScriptedPrompter.h"
#include "TExternalTool.h"
#include "TRunLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Copies a system program into a folder, standing in for the tool that
// lies beside the program.
static QString placeTool(const QString& folder, const QString& systemProgram, const QString& name)
{
    // QFile::copy does not overwrite, so any earlier copy is removed first. An empty result marks
    // a failed copy, and the owner-only execute permission lets the copy run.
    const QString target = QDir(folder).filePath(name);
    QFile::remove(target);
    if (!QFile::copy(systemProgram, target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return target;
}

class TstExternalTool : public QObject
{
    Q_OBJECT

private slots:
    void splitsLikeWindows_data();
    void splitsLikeWindows();
    void quotedTextComesBackWhole_data();
    void quotedTextComesBackWhole();
    void toolCommandLines_data();
    void toolCommandLines();
    void prepareFindsToolAndConfiguration();
    void shownRunStreamsOutputFromTheToolsFolder();
    void hiddenRunShowsNothing();
    void runLogKeepsCommandAndHiddenOutput_data();
    void runLogKeepsCommandAndHiddenOutput();
    void missingToolReturnsSilently();
    void reportsHowTheToolEnded_data();
    void reportsHowTheToolEnded();
    void cancelWhileTheToolRuns_data();
    void cancelWhileTheToolRuns();
    void hungToolIsEndedAfterItsTimeLimit();
};

void TstExternalTool::splitsLikeWindows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("blanks and tabs") << "  -a \t b  " << QStringList{"-a", "b"};
    QTest::newRow("quoted blank stays") << R"(-U "flash:w:C:\my files\a.hex":i)"
                                        << QStringList{"-U", R"(flash:w:C:\my files\a.hex:i)"};
    QTest::newRow("quote inside a word") << R"(a"b c"d)" << QStringList{"ab cd"};
    QTest::newRow("empty quotes") << R"(-x "" y)" << QStringList{"-x", "", "y"};
    QTest::newRow("escaped quote") << R"(a\"b)" << QStringList{R"(a"b)"};
    // Two backslashes before a quote give one backslash, and the quote then closes the quoted
    // part.
    QTest::newRow("even backslashes before quote") << R"("a\\" b)" << QStringList{R"(a\)", "b"};
    // Three backslashes before a quote give a backslash and a literal quote, and the quoted part
    // goes on.
    QTest::newRow("odd backslashes before quote") << R"("a\\\" b")" << QStringList{R"(a\" b)"};
    QTest::newRow("plain backslashes") << R"(C:\dir\file)" << QStringList{R"(C:\dir\file)"};
    // Inside quotes, a doubled quote stands for one literal quote.
    QTest::newRow("double quote inside quotes") << R"("a""b")" << QStringList{R"(a"b)"};
    QTest::newRow("unclosed quote runs to the end") << R"(-a "b c)" << QStringList{"-a", "b c"};
    QTest::newRow("nothing") << "   " << QStringList{};
}

void TstExternalTool::splitsLikeWindows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QCOMPARE(TExternalTool::SplitParameters(text), arguments);
}

void TstExternalTool::quotedTextComesBackWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "ZR5mk3_std_b.hex";
    QTest::newRow("windows path") << R"(C:\Program Files\ZR5\fw.hex)";
    QTest::newRow("quote and option inside a name") << R"(/tmp/a" -x "b.hex)";
    QTest::newRow("trailing backslash") << R"(C:\dir\)";
    QTest::newRow("backslash before quote") << R"(a\"b)";
}

void TstExternalTool::quotedTextComesBackWhole()
{
    QFETCH(QString, text);
    // The quoted text sits inside a longer word between quotes. Splitting must give it back
    // unchanged, with its stray quotes, options and trailing backslashes included.
    const QStringList split = TExternalTool::SplitParameters(QStringLiteral("-U flash:w:\"") +
                                                             TExternalTool::QuoteInside(text) +
                                                             QStringLiteral("\":i -e"));
    QCOMPARE(split, (QStringList{"-U", "flash:w:" + text + ":i", "-e"}));
    // Names a Windows command line can hold pass through unchanged.
    if (!text.contains(QLatin1Char('"')) && !text.endsWith(QLatin1Char('\\')))
        QCOMPARE(TExternalTool::QuoteInside(text), text);
}

void TstExternalTool::toolCommandLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("boot loader update")
        << R"(-C "avrdude.conf" -pm644p -cstk500v1 -P COM3 -b57600 -U flash:w:"/home/u/my fw.hex":i -U eeprom:w:"/home/u/my fw.eep":i -e)"
        << QStringList{"-C",
                       "avrdude.conf",
                       "-pm644p",
                       "-cstk500v1",
                       "-P",
                       "COM3",
                       "-b57600",
                       "-U",
                       "flash:w:/home/u/my fw.hex:i",
                       "-U",
                       "eeprom:w:/home/u/my fw.eep:i",
                       "-e"};
    // The blank in the port text splits it into two arguments; nothing joins them again.
    QTest::newRow("leading blank in the port text")
        << R"(-C "avrdude.conf" -pm644p -cstk500v2 -B100 -P COM 3 -n -q -l "avrdude.log")"
        << QStringList{"-C", "avrdude.conf", "-pm644p", "-cstk500v2", "-B100",      "-P", "COM",
                       "3",  "-n",           "-q",      "-l",         "avrdude.log"};
    QTest::newRow("double blank before the log option")
        << R"(-U lock:w:0xef:m  -l "avrdude.log")"
        << QStringList{"-U", "lock:w:0xef:m", "-l", "avrdude.log"};
}

void TstExternalTool::toolCommandLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QCOMPARE(TExternalTool::SplitParameters(text), arguments);
}

void TstExternalTool::prepareFindsToolAndConfiguration()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    RecordingHost host;
    TExternalTool tool(host);
    const QString programPath = folder.filePath("avrdude");
    // Trailing blanks add no empty argument. The port after -P and the one joined to -PCOM5 are
    // both candidates for the port map.
    const QString parameters = R"(-C "avrdude.conf" -P COM4 -PCOM5 -q   )";

    // Nothing beside the program and no fallback: nothing to start.
    QVERIFY(tool.Prepare(programPath, parameters).program.isEmpty());

    // The fallback runs in the program's folder; without a configuration
    // there, the tool's own applies.
    tool.SetFallbackProgram(QStringLiteral("/bin/echo"));
    tool.SetPortMap([](const QString& port) { return QStringLiteral("/dev/x") + port; });
    TExternalTool::Launch launch = tool.Prepare(programPath, parameters);
    QCOMPARE(launch.program, QStringLiteral("/bin/echo"));
    QCOMPARE(launch.workingDirectory, QFileInfo(folder.path()).absoluteFilePath());
    // The -C pair is dropped because no configuration lies in the folder. Each port goes through
    // the map, whether it stands alone or is joined to -P.
    QCOMPARE(launch.arguments, (QStringList{"-P", "/dev/xCOM4", "-P/dev/xCOM5", "-q"}));

    // Tool and configuration beside the program win.
    QVERIFY(!placeTool(folder.path(), "/bin/echo", "avrdude").isEmpty());
    QFile conf(folder.filePath("avrdude.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.close();
    launch = tool.Prepare(programPath, parameters);
    QCOMPARE(launch.program, programPath);
    // With the configuration file present, -C and its name stay at the front.
    QCOMPARE(launch.arguments.mid(0, 2), (QStringList{"-C", "avrdude.conf"}));
}

void TstExternalTool::shownRunStreamsOutputFromTheToolsFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // pwd prints the folder the tool runs in. The comparison uses the canonical path, so a
    // temporary folder reached through a symlink still matches.
    const QString pwd = placeTool(folder.path(), "/bin/pwd", "avrdude");
    QVERIFY(!pwd.isEmpty());
    RecordingHost host;
    TExternalTool tool(host);
    tool.RunExternalTool(pwd, QString(), false);
    QCOMPARE(host.lines, QStringList{QDir(folder.path()).canonicalPath()});
    QVERIFY(host.busyFlashes >= 1);

    // Several lines, each its own console line, in order.
    host.lines.clear();
    const QString printf = placeTool(folder.path(), "/usr/bin/printf", "avrdude");
    // printf turns the escapes into real line breaks and a CR. The text after a CR replaces what
    // came before it on that line, so "two" gives way to "TWO".
    tool.RunExternalTool(printf, R"("one\ntwo\rTWO\nthree")", false);
    QCOMPARE(host.lines, (QStringList{"one", "TWO", "three"}));
}

void TstExternalTool::hiddenRunShowsNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString echo = placeTool(folder.path(), "/bin/echo", "avrdude");
    RecordingHost host;
    TExternalTool tool(host);
    // A hidden run sends nothing to the console, yet the window is still kept busy.
    tool.RunExternalTool(echo, QStringLiteral("hello"), true);
    QVERIFY(host.lines.isEmpty());
    QVERIFY(host.busyFlashes >= 1);
}

void TstExternalTool::runLogKeepsCommandAndHiddenOutput_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QStringList>("console");
    QTest::addColumn<QStringList>("logged");
    // A shown run's output reaches the run log through the console.
    QTest::newRow("shown") << false << QStringList{"one", "TWO", "it's"} << QStringList{};
    QTest::newRow("hidden") << true << QStringList{} << QStringList{"one", "TWO", "it's"};
}

void TstExternalTool::runLogKeepsCommandAndHiddenOutput()
{
    QFETCH(bool, hidden);
    QFETCH(QStringList, console);
    QFETCH(QStringList, logged);
    QTemporaryDir folder;
    const QString printf = placeTool(folder.path(), "/usr/bin/printf", "avrdude");
    FakeClock clock;
    TRunLog log;
    QVERIFY(log.Open(folder.filePath("logs"), "zr5remote", QDateTime::currentDateTime()));
    RecordingHost host;
    TExternalTool tool(host);
    tool.SetRunLog(&log);
    const TToolResult result =
        tool.RunExternalTool(printf, R"("one\ntwo\rTWO\n%s" "it's")", hidden);
    QVERIFY(result.Succeeded());
    QCOMPARE(host.lines, console);

    QFile file(log.FilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList texts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        texts << line.mid(int(strlen("2026-12-12 19:20:01.123  ")));
    // The log shows the command in POSIX shell quoting, with a single quote written as '\''. Then
    // come the output lines of a hidden run only, and last the exit line.
    const QStringList expected =
        QStringList{"Running: " + printf + R"( 'one\ntwo\rTWO\n%s' 'it'\''s')"} + logged +
        QStringList{"The tool ended with exit code 0."};
    QCOMPARE(texts, expected);
}

void TstExternalTool::missingToolReturnsSilently()
{
    QTemporaryDir folder;
    RecordingHost host;
    TExternalTool tool(host);
    // Neither the tool beside the program nor the fallback exists, so nothing starts: no console
    // lines and no busy flash.
    tool.SetFallbackProgram(folder.filePath("nowhere"));
    tool.RunExternalTool(folder.filePath("avrdude"), QStringLiteral("-q"), false);
    QVERIFY(host.lines.isEmpty());
    QCOMPARE(host.busyFlashes, 0);
}

void TstExternalTool::reportsHowTheToolEnded_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("success") << "echo verified; exit 0" << int(TToolResult::Ending::Exited) << 0
                             << "verified";
    // The final empty echo leaves a blank line, which does not replace the last line worth
    // reporting.
    QTest::newRow("gave up") << "echo 'avrdude: not in sync'; echo; exit 1"
                             << int(TToolResult::Ending::Exited) << 1 << "avrdude: not in sync";
    // The shell kills itself with signal 9, so the run counts as crashed with exit code -1. Its
    // unfinished output line still counts as the last line.
    QTest::newRow("killed") << "printf 'Writing | ####'; kill -9 $$"
                            << int(TToolResult::Ending::Crashed) << -1 << "Writing | ####";
}

void TstExternalTool::reportsHowTheToolEnded()
{
    QFETCH(QString, script);
    QFETCH(int, ending);
    QFETCH(int, exitCode);
    QFETCH(QString, lastLine);
    QTemporaryDir folder;
    const QString sh = placeTool(folder.path(), "/bin/sh", "avrdude");
    RecordingHost host;
    TExternalTool tool(host);
    const TToolResult result =
        tool.RunExternalTool(sh, "-c \"" + TExternalTool::QuoteInside(script) + "\"", false);
    QCOMPARE(int(result.ending), ending);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.lastLine, lastLine);
    QCOMPARE(result.Succeeded(), exitCode == 0);
}

void TstExternalTool::cancelWhileTheToolRuns_data()
{
    QTest::addColumn<bool>("withPrompter");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("asked");
    QTest::newRow("confirmed") << true << int(Prompter::Answer::Ok)
                               << int(TToolResult::Ending::Cancelled) << 1;
    QTest::newRow("declined: the tool goes on")
        << true << int(Prompter::Answer::Cancel) << int(TToolResult::Ending::Exited) << 1;
    // With no prompter to ask, the cancel takes effect at once.
    QTest::newRow("nobody to ask") << false << 0 << int(TToolResult::Ending::Cancelled) << 0;
}

void TstExternalTool::cancelWhileTheToolRuns()
{
    QFETCH(bool, withPrompter);
    QFETCH(int, answer);
    QFETCH(int, ending);
    QFETCH(int, asked);
    QTemporaryDir folder;
    const QString sh = placeTool(folder.path(), "/bin/sh", "avrdude");
    RecordingHost host;
    ScriptedPrompter prompter;
    prompter.answers.enqueue(Prompter::Answer(answer));
    TExternalTool tool(host);
    if (withPrompter)
        tool.SetPrompter(&prompter);
    // Cancel is clicked while the window is live between waits; a tool that
    // goes on ends by itself a little later.
    host.onFlash = [&] {
        if (host.busyFlashes == 1)
            host.cancelFlag = 1;
    };
    const TToolResult result =
        tool.RunExternalTool(sh, R"(-c "echo started; sleep 0.5; echo finished")", false);
    QCOMPARE(int(result.ending), ending);
    QCOMPARE(prompter.messages.size(), asked);
    const bool ended = result.ending == TToolResult::Ending::Cancelled;
    // A cancelled run ends before "finished" appears, while a declined cancel lets the tool print
    // it.
    QCOMPARE(host.lines.contains("finished"), !ended);
    // The flag stays raised after a cancel that took effect, and is cleared when the prompt is
    // declined.
    QCOMPARE(host.cancelFlag, ended ? 1 : 0);
}

void TstExternalTool::hungToolIsEndedAfterItsTimeLimit()
{
    QTemporaryDir folder;
    const QString sh = placeTool(folder.path(), "/bin/sh", "avrdude");
    FakeClock clock;
    RecordingHost host;
    // Each wait of the window lasts a simulated second.
    host.onFlash = [&] { clock.advance(1000); };
    TExternalTool tool(host);
    // A 5000 ms limit at 1000 ms per flash is passed after about five flashes; the check allows at
    // most seven.
    tool.SetTimeoutMs(5000);
    const TToolResult result =
        tool.RunExternalTool(sh, R"(-c "echo waiting for the port; exec sleep 60")", false);
    QCOMPARE(int(result.ending), int(TToolResult::Ending::TimedOut));
    QCOMPARE(result.lastLine, QStringLiteral("waiting for the port"));
    QVERIFY(!result.Succeeded());
    QVERIFY(host.busyFlashes <= 7);
}

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TstExternalTool)
#include "tst_externaltool.moc"

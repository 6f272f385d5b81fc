/*
 * Tests TSettingsStore against an INI file in a temporary folder. Before each test, init removes
 * the file and resets the record and window to their defaults. Each test then writes values
 * through SaveSettings or directly through QSettings and reads them back with LoadSettings.
 * Loading with true puts back the default file paths and clears the restore options. Loading with
 * false keeps the stored paths only when the stored version matches, and reports a version change
 * through a ScriptedPrompter. Other cases cover values of the wrong kind, places that cannot be
 * written, window placement across two screens and the low-latency key.
 */
#include "ScriptedPrompter.h"
#include "TSettingsStore.h"
#include "TWindowSettings.h"
#include "TZR5Record.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The settings store on a file of the test's own, never the user's.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before every test function; since all tests share one file in m_dir,
    // removing it here keeps values saved by one test out of the next.
    void init();
    void firstRun();
    void savedValuesCarryOverButResetOnesDoNot();
    void valuesOfTheWrongKindAreIgnored_data();
    void valuesOfTheWrongKindAreIgnored();
    void saveOrderAndTrimmedPortText();
    void storeThatTakesNothingIsSaid_data();
    void storeThatTakesNothingIsSaid();
    void loadWithoutResetKeepsPathsOfTheSameVersion();
    void loadWithoutResetWarnsOnAnotherVersion();
    void loadWithoutResetOnTheFirstRunWarnsOfNothing();
    void windowOpensOnAScreen_data();
    void windowOpensOnAScreen();
    void lowLatencyUnlessTheUserTurnedItOff_data();
    void lowLatencyUnlessTheUserTurnedItOff();

private:
    QString path() const { return m_dir.filePath("ZR5remote.conf"); }
    void defaults();

    QTemporaryDir m_dir;
    TZR5Record m_record;
    TWindowSettings m_window;
    // The trailing slash matters: the expected default paths are this string with the file name
    // appended directly.
    const QString m_app = "/opt/zr5/";
};

void TestSettingsStore::init()
{
    QFile::remove(path());
    defaults();
}

void TestSettingsStore::defaults()
{
    // Fresh objects before SetDefaultSettings, so fields changed by an earlier test, or by the
    // save half of a test, cannot survive into the load half.
    m_record = TZR5Record();
    m_window = TWindowSettings();
    TSettingsStore::SetDefaultSettings(m_record, m_window, m_app);
}

void TestSettingsStore::firstRun()
{
    QSettings settings(path(), QSettings::IniFormat);
    // On an empty file, a load with true writes the version, zero restore options and the default
    // file paths into the settings, but no window position, which keeps its default of 100, 50.
    TSettingsStore(settings).LoadSettings(true, m_record, m_window);
    QCOMPARE(settings.value("Version").toString(), QStringLiteral("Version 4.10"));
    QCOMPARE(settings.value("SettingsRestoreOrgan").toInt(), 0);
    QCOMPARE(settings.value("SettingsRestorePresets").toInt(), 0);
    QCOMPARE(settings.value("FilesOrgan").toString(), m_app + "zr5_organ_defaults.csv");
    QCOMPARE(settings.value("FilesLower").toString(), m_app + "zr5_lower_presets.csv");
    QVERIFY(!settings.contains("MainFormTop"));
    QCOMPARE(m_window.top, 100);
    QCOMPARE(m_window.left, 50);
    QCOMPARE(m_window.diamexComPort, QStringLiteral("0"));
    QCOMPARE(m_window.firmwareType, 1);
    QCOMPARE(m_record.Device, -1);
    QCOMPARE(m_record.ComPort, 0);
    QCOMPARE(m_record.Owner, QStringLiteral("Brackwell"));
    QCOMPARE(m_record.FPGAversion, QStringLiteral("00000000"));
    QCOMPARE(m_record.ScanCore, 1);
}

void TestSettingsStore::savedValuesCarryOverButResetOnesDoNot()
{
    {
        // This QSettings lives only in the inner block, so it is destroyed and writes the file
        // before the second QSettings below opens it.
        QSettings settings(path(), QSettings::IniFormat);
        m_record.Device = 2;
        m_record.ComPort = 5;
        m_record.Owner = "Jane Organist";
        m_record.ScanCore = 3;
        m_record.RestoreMidi = true;
        m_record.OrganParamFile = "/home/jane/my_organ.csv";
        // Aggregate order is top, left, diamexComPort, firmwareType, debugMessages, matching the
        // comparisons below.
        m_window = {300, 400, "-1", 0, true};
        TSettingsStore(settings).SaveSettings(m_record, m_window);
    }
    // Without this reset, the comparisons below could pass on the values left in memory instead of
    // the ones read from the file.
    defaults();
    QSettings settings(path(), QSettings::IniFormat);
    TSettingsStore(settings).LoadSettings(true, m_record, m_window);
    QCOMPARE(m_window.top, 300);
    QCOMPARE(m_window.left, 400);
    QCOMPARE(m_window.diamexComPort, QStringLiteral("-1"));
    QCOMPARE(m_window.firmwareType, 0);
    QCOMPARE(m_window.debugMessages, true);
    QCOMPARE(m_record.Device, 2);
    QCOMPARE(m_record.ComPort, 5);
    QCOMPARE(m_record.Owner, QStringLiteral("Jane Organist"));
    QCOMPARE(m_record.ScanCore, 3);
    // Every start begins with the default files and no restore options.
    QCOMPARE(m_record.RestoreMidi, false);
    QCOMPARE(m_record.OrganParamFile, m_app + "zr5_organ_defaults.csv");
}

// Each row replaces one saved key with text of the wrong kind; e.g. "12.5" for the integer
// MainFormTop is rejected whole, not cut to 12, so top stays at its default 100.
void TestSettingsStore::valuesOfTheWrongKindAreIgnored_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("word for a number") << "SettingsDevice"
                                       << "three";
    QTest::newRow("fraction for a number") << "MainFormTop"
                                           << "12.5";
    QTest::newRow("word for a flag") << "SettingsDebugMsg"
                                     << "yes";
    QTest::newRow("empty number") << "SettingsComPort"
                                  << "";
}

void TestSettingsStore::valuesOfTheWrongKindAreIgnored()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    {
        QSettings settings(path(), QSettings::IniFormat);
        m_record.Device = 4;
        m_record.ComPort = 6;
        m_window.top = 222;
        m_window.debugMessages = true;
        TSettingsStore(settings).SaveSettings(m_record, m_window);
        // Written after SaveSettings, so it overwrites just this one key and every other key keeps
        // its saved value.
        settings.setValue(name, text);
    }
    defaults();
    QSettings settings(path(), QSettings::IniFormat);
    TSettingsStore(settings).LoadSettings(true, m_record, m_window);
    // The damaged value keeps its default; all others load.
    QCOMPARE(m_record.Device, name == "SettingsDevice" ? -1 : 4);
    QCOMPARE(m_record.ComPort, name == "SettingsComPort" ? 0 : 6);
    QCOMPARE(m_window.top, name == "MainFormTop" ? 100 : 222);
    // The flag was saved true; it is false, its default, only when its own key is the damaged one.
    QCOMPARE(m_window.debugMessages, name != "SettingsDebugMsg");
}

void TestSettingsStore::saveOrderAndTrimmedPortText()
{
    QSettings settings(path(), QSettings::IniFormat);
    // The padded text is stored trimmed, as "3".
    m_window.diamexComPort = "  3 ";
    TSettingsStore(settings).SaveSettings(m_record, m_window);
    QCOMPARE(settings.value("SettingsDiamexComPort").toString(), QStringLiteral("3"));
    // Only LoadSettings writes the version; a save from the default record and window writes 17
    // keys.
    QVERIFY(!settings.contains("Version"));
    QCOMPARE(settings.allKeys().size(), 17);
}

void TestSettingsStore::storeThatTakesNothingIsSaid_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("written");
    // Root writes through permissions: these places cannot be written at all.
    QTest::newRow("folder is a plain file") << "plain/ZR5remote.conf" << false;
    QTest::newRow("under /proc") << "/proc/ZR5remote.conf" << false;
    QTest::newRow("writable") << "ZR5remote.conf" << true;
    // The file is given an unclosed section header; loading and saving must still succeed and
    // rewrite it.
    QTest::newRow("damaged, written anew") << "damaged.conf" << true;
}

void TestSettingsStore::storeThatTakesNothingIsSaid()
{
    QFETCH(QString, file);
    QFETCH(bool, written);
    QFile plain(m_dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Absolute rows such as /proc are used as given; relative ones go into the temporary folder.
    const QString where = file.startsWith('/') ? file : m_dir.filePath(file);
    QFile damaged(m_dir.filePath("damaged.conf"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("[General\nOwner=Jane\n");
    damaged.close();

    QSettings settings(where, QSettings::IniFormat);
    TSettingsStore store(settings);
    // Both calls report whether the settings reached the file, true only for the two writable
    // rows.
    QCOMPARE(store.LoadSettings(true, m_record, m_window), written);
    QCOMPARE(store.SaveSettings(m_record, m_window), written);
    if (written)
        QCOMPARE(QSettings(where, QSettings::IniFormat).value("SettingsDevice").toInt(), -1);
    // Checked for every row, so the line is built from the file name whether or not the save
    // failed.
    QCOMPARE(TSettingsStore::NotSavedLine(settings),
             "##### Error: Settings cannot be saved to " + where +
                 " - choices made in this run will not be kept");
}

void TestSettingsStore::loadWithoutResetKeepsPathsOfTheSameVersion()
{
    {
        QSettings settings(path(), QSettings::IniFormat);
        // Same version as the program, so a load with false keeps the stored organ file and shows
        // nothing.
        settings.setValue("Version", "Version 4.10");
        settings.setValue("FilesOrgan", "/home/jane/my_organ.csv");
    }
    QSettings settings(path(), QSettings::IniFormat);
    ScriptedPrompter prompter;
    TSettingsStore(settings).LoadSettings(false, m_record, m_window, &prompter);
    QCOMPARE(m_record.OrganParamFile, QStringLiteral("/home/jane/my_organ.csv"));
    QVERIFY(prompter.messages.isEmpty());
}

void TestSettingsStore::loadWithoutResetWarnsOnAnotherVersion()
{
    {
        QSettings settings(path(), QSettings::IniFormat);
        // An older version: the organ file falls back to the default, one message names the new
        // version, and the stored version is updated.
        settings.setValue("Version", "Version 4.02");
        settings.setValue("FilesOrgan", "/home/jane/my_organ.csv");
    }
    QSettings settings(path(), QSettings::IniFormat);
    ScriptedPrompter prompter;
    TSettingsStore(settings).LoadSettings(false, m_record, m_window, &prompter);
    QCOMPARE(m_record.OrganParamFile, m_app + "zr5_organ_defaults.csv");
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages[0].text.startsWith("Version changed to ZR5 Remote Version 4.10\n"));
    QCOMPARE(settings.value("Version").toString(), QStringLiteral("Version 4.10"));
}

void TestSettingsStore::loadWithoutResetOnTheFirstRunWarnsOfNothing()
{
    // No stored version at all, so there is nothing to warn about, yet the version and default
    // paths are still written.
    QSettings settings(path(), QSettings::IniFormat);
    ScriptedPrompter prompter;
    TSettingsStore(settings).LoadSettings(false, m_record, m_window, &prompter);
    QVERIFY(prompter.messages.isEmpty());
    QCOMPARE(settings.value("Version").toString(), QStringLiteral("Version 4.10"));
    QCOMPARE(settings.value("FilesOrgan").toString(), m_app + "zr5_organ_defaults.csv");
}

void TestSettingsStore::windowOpensOnAScreen_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("shown");
    // A primary screen with a task bar on top, and a second one to its left.
    QTest::newRow("on the primary screen") << QPoint(300, 200) << QPoint(300, 200);
    QTest::newRow("on the second screen") << QPoint(-1500, 400) << QPoint(-1500, 400);
    QTest::newRow("partly off, top strip reachable") << QPoint(1800, 500) << QPoint(1800, 500);
    QTest::newRow("right of both") << QPoint(2500, 100) << QPoint(50, 130);
    QTest::newRow("below both") << QPoint(100, 3000) << QPoint(50, 130);
    QTest::newRow("above the primary") << QPoint(300, -500) << QPoint(50, 130);
    QTest::newRow("title bar under the task bar only") << QPoint(300, 5) << QPoint(50, 130);
}

void TestSettingsStore::windowOpensOnAScreen()
{
    QFETCH(QPoint, stored);
    QFETCH(QPoint, shown);
    // The primary's usable area starts at y 30 below the task bar; the second screen spans x -1920
    // to -1. A position is kept while part of the window's top strip lies on a screen: at (1800,
    // 500) the 950-wide window overhangs x 1920 but its left part stays reachable. Otherwise it
    // becomes (50, 130), as for (300, 5), whose title bar is covered only by the task bar.
    const QList<QRect> screens{QRect(0, 30, 1920, 1050), QRect(-1920, 0, 1920, 1080)};
    QCOMPARE(TWindowSettings::OnScreen(stored, QSize(950, 680), screens), shown);
}

void TestSettingsStore::lowLatencyUnlessTheUserTurnedItOff_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("low");
    // A missing or unreadable key leaves low latency on; only "0" turns it off.
    QTest::newRow("not set") << QVariant() << true;
    QTest::newRow("turned off") << QVariant("0") << false;
    QTest::newRow("turned on") << QVariant("1") << true;
    QTest::newRow("damaged") << QVariant("off") << true;
}

void TestSettingsStore::lowLatencyUnlessTheUserTurnedItOff()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, low);
    QSettings settings(path(), QSettings::IniFormat);
    // For the "not set" row the key is never written, so the store starts without it.
    if (stored.isValid())
        settings.setValue("SettingsLowLatency", stored);
    TSettingsStore store(settings);
    QCOMPARE(store.LowLatency(), low);
    // Saving neither adds nor changes the user's key.
    store.SaveSettings(m_record, m_window);
    // For "not set", stored is an invalid QVariant, so the key must still be absent after the
    // save.
    QCOMPARE(settings.value("SettingsLowLatency"), stored);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"

/*
 * Tests the settings kept between runs by driving the real main window over a TSession whose
 * environment points at a fresh temporary directory, a settings file in it and a scripted
 * prompter. init writes the organ defaults table into that directory. store seeds the settings
 * file before a start, and makeForm starts the form. Tests then either read what the controls
 * show, or change them, destroy the form and read the file back, because the tests expect the exit
 * to write the settings. StderrCapture collects what is written to stderr after the window has
 * gone.
 */
#include "EveryPage.h"
#include "ScriptedPrompter.h"
#include "TAdvancedPage.h"
#include "TConsoleBox.h"
#include "TFactoryPage.h"
#include "TForm1.h"
#include "TOrganPage.h"
#include "TPageArea.h"
#include "TSession.h"
#include "TStringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
// What the program writes to stderr while it lives.
class StderrCapture
{
public:
    // Points file descriptor 2 at a fresh file created with mode 0600, keeping a duplicate of the
    // old descriptor so Restore can put it back; the opened descriptor is closed because fd 2 now
    // refers to the same file.
    explicit StderrCapture(const QString& path) : m_path(path)
    {
        // Flushing first keeps text buffered before the capture out of the capture file.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // Restoring here gives stderr back even when a test fails before calling Text.
    ~StderrCapture() { Restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores first, so everything written so far is flushed into the file and later output goes
    // to the real stderr; gives an empty string if the file cannot be read.
    QString Text()
    {
        Restore();
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    void Restore()
    {
        // A value of -1 means the descriptor is already back, so Text and the destructor may both
        // call this.
        if (m_saved < 0)
            return;
        // Flushes before the swap so text still buffered lands in the capture file and not in the
        // restored stream.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_path;
    // Descriptor of the original stderr while a capture is live, else -1.
    int m_saved = -1;
};

// A header and a single organ row whose value is 2; the tests expect that 2 as the organ page's
// cell (2, 1) whenever this default file is loaded.
const char kOrganTable[] = "Number,Name,Value,Editor,Max,Comment\n"
                           "430,\"Organ Model\",2,None,3,\"\"\n";
} // namespace

// The settings kept between runs, through the real main window and a
// settings file of the test's own.
class TstAppSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and before each data row.
    void init();
    void cleanup();

    void firstRunShowsTheDefaults();
    void storedValuesAreShownAtStart_data();
    void storedValuesAreShownAtStart();
    void exitSavesWhatTheWindowShows();
    void resetFileInfo();
    void importedFileAndRestoreOptionsAcrossTwoStarts_data();
    void importedFileAndRestoreOptionsAcrossTwoStarts();
    void storedPageFileGoneGivesWayToDefault_data();
    void storedPageFileGoneGivesWayToDefault();
    void positionOffEveryScreenIsMovedOntoOne_data();
    void positionOffEveryScreenIsMovedOntoOne();
    void storeThatTakesNothingIsSaidOnceAndAtExit();

private:
    void makeForm();
    QString settingsPath() const { return m_settingsPath; }
    void store(const QMap<QString, QVariant>& values);
    QString appFile(const QString& name) const { return m_dir->path() + "/" + name; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settingsPath;
    ScriptedPrompter m_prompter;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settingsPath = m_dir->filePath("settings.ini");
    QFile organ(appFile("zr5_organ_defaults.csv"));
    QVERIFY(organ.open(QIODevice::WriteOnly));
    organ.write(kOrganTable);
    // A fresh prompter drops the file names and messages of the previous test.
    m_prompter = ScriptedPrompter();
}

void TstAppSettings::cleanup()
{
    // The form goes before the directory, so what it writes when destroyed still lands in a
    // directory that exists.
    m_form.reset();
    m_dir.reset();
}

// Each call is one program start reading the current settings file.
void TstAppSettings::makeForm()
{
    TAppEnvironment env;
    env.appPath = m_dir->path();
    env.settingsFile = settingsPath();
    env.prompter = &m_prompter;
    // The old form is destroyed before its session is replaced, because the form is built on a
    // reference to that session; its exit save also reaches the file before the new session reads
    // it.
    m_form.reset();
    m_session = std::make_unique<TSession>(env);
    m_form = std::make_unique<TForm1>(*m_session);
    // Stops the form's timer so it does not fire while the test drives the form.
    m_form->Timer1()->stop();
    BuildEveryPage(*m_form);
}

// Keys are written without a group; QSettings writes them out when it leaves scope, before the
// next start reads the file.
void TstAppSettings::store(const QMap<QString, QVariant>& values)
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(it.key(), it.value());
}

void TstAppSettings::firstRunShowsTheDefaults()
{
    QVERIFY(!QFile::exists(settingsPath()));
    makeForm();

    TFactoryPage* factory = m_form->PageArea()->FactoryPage();
    QCOMPARE(factory->EditFTDIdevice()->text(), QStringLiteral("-1"));
    QCOMPARE(factory->EditFTDIcom()->text(), QStringLiteral("0"));
    QCOMPARE(factory->EditDiamex()->text(), QStringLiteral("0"));
    QCOMPARE(factory->dd_FirmwareType()->currentIndex(), 1);
    QCOMPARE(factory->dd_FirmwareType()->currentText(), QStringLiteral("ZR5mk3_expander_b.hex"));
    QVERIFY(factory->ProdProg()->isEnabled());
    QVERIFY(factory->dd_FirmwareType()->isEnabled());
    QVERIFY(!m_form->PageArea()->AdvancedPage()->CheckVerbose()->isChecked());
    // With nothing stored, the window opens at 50, 100.
    QCOMPARE(m_form->pos(), QPoint(50, 100));

    // The store now holds the version, the restore options off and the
    // default page files.
    QSettings settings(settingsPath(), QSettings::IniFormat);
    // The first start writes the settings file even though nothing was changed.
    QCOMPARE(settings.value("Version").toString(), QStringLiteral("Version 4.10"));
    QCOMPARE(settings.value("SettingsRestoreOrgan").toInt(), 0);
    QCOMPARE(settings.value("SettingsRestorePresets").toInt(), 0);
    QCOMPARE(settings.value("FilesOrgan").toString(), appFile("zr5_organ_defaults.csv"));
    QCOMPARE(settings.value("FilesLower").toString(), appFile("zr5_lower_presets.csv"));
}

// Each row stores one key, then names a child widget by object name, one of its properties and the
// value that property must show.
void TstAppSettings::storedValuesAreShownAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("ISP port -1 disables production")
        << "SettingsDiamexComPort" << QVariant("-1") << "ProdProg" << QByteArray("enabled")
        << QVariant(false);
    QTest::newRow("ISP port -1 disables the firmware choice")
        << "SettingsDiamexComPort" << QVariant("-1") << "dd_FirmwareType" << QByteArray("enabled")
        << QVariant(false);
    QTest::newRow("ISP port") << "SettingsDiamexComPort" << QVariant("4") << "EditDiamex"
                              << QByteArray("text") << QVariant("4");
    QTest::newRow("device") << "SettingsDevice" << QVariant(3) << "EditFTDIdevice"
                            << QByteArray("text") << QVariant("3");
    QTest::newRow("COM port") << "SettingsComPort" << QVariant(7) << "EditFTDIcom"
                              << QByteArray("text") << QVariant("7");
    QTest::newRow("firmware choice") << "SettingsFirmwareType" << QVariant(4) << "dd_FirmwareType"
                                     << QByteArray("currentIndex") << QVariant(4);
    QTest::newRow("verbose") << "SettingsDebugMsg" << QVariant(1) << "CheckVerbose"
                             << QByteArray("checked") << QVariant(true);
    // Within one program version the restore options carry over.
    QTest::newRow("restore option carries over")
        << "SettingsRestoreOrgan" << QVariant(1) << "CheckRestoreOrgan" << QByteArray("checked")
        << QVariant(true);
    // "two" is not a number, so the index stays at the default of 1 seen on a first run.
    QTest::newRow("damaged number keeps the default")
        << "SettingsFirmwareType" << QVariant("two") << "dd_FirmwareType"
        << QByteArray("currentIndex") << QVariant(1);
}

void TstAppSettings::storedValuesAreShownAtStart()
{
    QFETCH(QString, name);
    QFETCH(QVariant, stored);
    QFETCH(QString, control);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, shown);
    // The current version is stored too, so the restore option rows are not discarded as coming
    // from another version.
    store({{"Version", "Version 4.10"}, {name, stored}});

    makeForm();

    // findChild searches the whole widget tree by object name; a missing control fails with its
    // name.
    QWidget* widget = m_form->findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(widget->property(property.constData()), shown);
}

void TstAppSettings::exitSavesWhatTheWindowShows()
{
    // Without a stored version (as on a first run) a page file chosen
    // elsewhere is not used.
    store({{"FilesOrgan", "/elsewhere/organ.csv"}, {"MainFormTop", 120}, {"MainFormLeft", 30}});
    makeForm();
    // The stored FilesOrgan path is ignored and the default file in the app directory is used.
    QCOMPARE(m_session->ZR5Record().OrganParamFile, appFile("zr5_organ_defaults.csv"));
    QCOMPARE(m_form->pos(), QPoint(30, 120));

    TFactoryPage* factory = m_form->PageArea()->FactoryPage();
    // Entered with spaces; the saved value below is "3", trimmed.
    factory->EditDiamex()->setText(QStringLiteral(" 3 "));
    factory->dd_FirmwareType()->setCurrentIndex(2);
    m_form->PageArea()->AdvancedPage()->CheckVerbose()->setChecked(true);
    factory->EditFTDIdevice()->setText(QStringLiteral("2"));
    // Owner lives only in the session record, not in a control, yet it is saved as well.
    m_session->ZR5Record().Owner = QStringLiteral("Jane Organist");
    m_form->move(60, 140);
    // Destroying the form is the exit that writes the settings checked below.
    m_form.reset();

    QSettings settings(settingsPath(), QSettings::IniFormat);
    QCOMPARE(settings.value("MainFormTop").toInt(), 140);
    QCOMPARE(settings.value("MainFormLeft").toInt(), 60);
    QCOMPARE(settings.value("SettingsDiamexComPort").toString(), QStringLiteral("3"));
    QCOMPARE(settings.value("SettingsFirmwareType").toInt(), 2);
    QCOMPARE(settings.value("SettingsDebugMsg").toInt(), 1);
    QCOMPARE(settings.value("SettingsDevice").toInt(), 2);
    QCOMPARE(settings.value("Owner").toString(), QStringLiteral("Jane Organist"));
    QCOMPARE(settings.value("FilesOrgan").toString(), appFile("zr5_organ_defaults.csv"));

    // And the next start shows it again.
    makeForm();
    QCOMPARE(m_form->pos(), QPoint(60, 140));
    QCOMPARE(m_form->PageArea()->FactoryPage()->EditDiamex()->text(), QStringLiteral("3"));
    QCOMPARE(m_session->ZR5Record().Owner, QStringLiteral("Jane Organist"));
}

void TstAppSettings::resetFileInfo()
{
    store({{"MainFormTop", 200}, {"MainFormLeft", 300}});
    makeForm();
    TZR5Record& record = m_session->ZR5Record();
    record.Owner = QStringLiteral("Jane Organist");
    record.OrganParamFile = QStringLiteral("/elsewhere/organ.csv");
    // Changing the organ page makes the reload from the default file visible below.
    m_session->Pages().organ().setCell(2, 1, QStringLiteral("99"));
    m_form->move(10, 10);
    m_form->PageArea()->FactoryPage()->EditDiamex()->setText(QStringLiteral("-1"));

    QTest::mouseClick(m_form->PageArea()->AdvancedPage()->RestFileInfoBtn(), Qt::LeftButton);

    QCOMPARE(record.Owner, QStringLiteral("Brackwell"));
    QCOMPARE(record.OrganParamFile, appFile("zr5_organ_defaults.csv"));
    // The organ page came from the default file again.
    QCOMPARE(m_session->Pages().organ().cell(2, 1), QStringLiteral("2"));
    QCOMPARE(m_form->PageArea()->OrganPage()->StringGrid1()->Cell(2, 1), QStringLiteral("2"));
    // Back where the last exit left it, with the defaults where nothing is stored.
    QCOMPARE(m_form->pos(), QPoint(300, 200));
    QCOMPARE(m_form->PageArea()->FactoryPage()->EditDiamex()->text(), QStringLiteral("0"));
    QVERIFY(m_form->ConsoleBox()->Lines().contains("Reset import file info..."));
}

void TstAppSettings::importedFileAndRestoreOptionsAcrossTwoStarts_data()
{
    // The version written into the settings file between the two starts.
    QTest::addColumn<QString>("versionBetween");
    QTest::addColumn<bool>("kept");
    QTest::newRow("same version") << "Version 4.10" << true;
    QTest::newRow("another version") << "Version 4.00" << false;
}

void TstAppSettings::importedFileAndRestoreOptionsAcrossTwoStarts()
{
    QFETCH(QString, versionBetween);
    QFETCH(bool, kept);
    const QString imported = appFile("zr_my_organ.csv");
    QFile file(imported);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // CRLF line endings and the value 3, so a loaded import differs from the default table's 2.
    file.write("Number,Name,Value,Editor,Max,Comment\r\n430,\"Organ Model\",3,None,3,\"\"\r\n");
    file.close();

    // First start: a page file is imported and a restore option ticked.
    makeForm();
    // The scripted prompter answers the file dialog opened by the import action with this path.
    m_prompter.fileNames << imported;
    m_form->findChild<QAction*>("ImportOrganData1")->trigger();
    QCOMPARE(m_session->Pages().organ().cell(2, 1), QStringLiteral("3"));
    m_form->findChild<QCheckBox*>("CheckRestoreOrgan")->setChecked(true);
    m_form.reset();
    // Written after the first exit so it replaces the version that exit saved.
    store({{"Version", versionBetween}});
    QVERIFY(m_prompter.messages.isEmpty());

    makeForm();

    TZR5Record& record = m_session->ZR5Record();
    // 3 from the imported file when kept, 2 from the default table otherwise.
    const QString value = kept ? QStringLiteral("3") : QStringLiteral("2");
    QCOMPARE(record.OrganParamFile, kept ? imported : appFile("zr5_organ_defaults.csv"));
    QCOMPARE(m_session->Pages().organ().cell(2, 1), value);
    QCOMPARE(m_form->PageArea()->OrganPage()->StringGrid1()->Cell(2, 1), value);
    QCOMPARE(m_form->findChild<QCheckBox*>("CheckRestoreOrgan")->isChecked(), kept);
    // Another version discards them after its warning.
    QCOMPARE(m_prompter.messages.size(), kept ? 0 : 1);
    if (!kept) {
        QVERIFY2(m_prompter.messages.first().text.startsWith(
                     "Version changed to ZR5 Remote Version 4.10"),
                 qPrintable(m_prompter.messages.first().text));
    }
}

// Both rows end with the default organ and rotary files; only the console line differs.
void TstAppSettings::storedPageFileGoneGivesWayToDefault_data()
{
    QTest::addColumn<QString>("organ");
    QTest::addColumn<QString>("rotary");
    QTest::addColumn<QString>("line");
    // The organ file gone resets all five, as the stored paths are stale.
    QTest::newRow("organ") << "zr_gone.csv"
                           << "zr_my_rotary.csv"
                           << "##### Error: Files not found - Resetting File Info";
    // Only the rotary file is missing here, so its own error line is logged.
    QTest::newRow("rotary") << "zr5_organ_defaults.csv"
                            << "zr_gone.csv"
                            << "##### Error: Missing file zr_gone.csv";
}

void TstAppSettings::storedPageFileGoneGivesWayToDefault()
{
    QFETCH(QString, organ);
    QFETCH(QString, rotary);
    QFETCH(QString, line);
    QFile mine(appFile("zr_my_rotary.csv"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    // The rotary file named by the first row; that row still ends with the rotary default because
    // the missing organ file resets the file info.
    mine.write("Number,Name,Value\r\n600,Horn,48\r\n");
    mine.close();
    store({{"Version", "Version 4.10"},
           {"FilesOrgan", appFile(organ)},
           {"FilesRotary", appFile(rotary)}});

    makeForm();

    const TZR5Record& record = m_session->ZR5Record();
    // Both paths fall back to defaults in each row: a gone organ file resets all file info, a gone
    // rotary file resets the rotary path.
    QCOMPARE(record.OrganParamFile, appFile("zr5_organ_defaults.csv"));
    QCOMPARE(record.LeslieParamFile, appFile("zr5_rotary_defaults.csv"));
    const QStringList console = m_form->ConsoleBox()->Lines();
    QVERIFY2(console.contains(line), qPrintable(console.join('\n')));
    QVERIFY(console.contains("Using Organ Param file: zr5_organ_defaults.csv"));
    QCOMPARE(m_session->Pages().organ().cell(2, 1), QStringLiteral("2"));
}

void TstAppSettings::positionOffEveryScreenIsMovedOntoOne_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("on the screen") << QPoint(200, 150) << true;
    // The off-screen rows only require the shown position to fall inside the primary screen's
    // available area, not any exact point.
    QTest::newRow("right of every screen") << QPoint(5000, 100) << false;
    QTest::newRow("above and left of every screen") << QPoint(-3000, -2000) << false;
}

void TstAppSettings::positionOffEveryScreenIsMovedOntoOne()
{
    QFETCH(QPoint, stored);
    QFETCH(bool, kept);
    store({{"MainFormLeft", stored.x()}, {"MainFormTop", stored.y()}});

    makeForm();

    // Only the primary screen is checked, so a position moved onto another screen would fail this
    // test.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint shown = m_form->pos();
    if (kept)
        QCOMPARE(shown, stored);
    else
        QVERIFY2(screen.contains(shown),
                 qPrintable(QStringLiteral("%1,%2").arg(shown.x()).arg(shown.y())));
    // And it is saved where it was shown.
    m_form.reset();
    // The exit saves the shown position, so a moved window is not moved again on the next start.
    QSettings settings(settingsPath(), QSettings::IniFormat);
    QCOMPARE(QPoint(settings.value("MainFormLeft").toInt(), settings.value("MainFormTop").toInt()),
             shown);
}

void TstAppSettings::storeThatTakesNothingIsSaidOnceAndAtExit()
{
    // Root writes through permissions; nothing can be made below a plain file.
    QFile plain(appFile("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A path below a regular file cannot be created even with permissions ignored.
    m_settingsPath = appFile("plain/settings.ini");
    const QString line = "##### Error: Settings cannot be saved to " + m_settingsPath +
                         " - choices made in this run will not be kept";

    makeForm();
    QStringList lines = m_form->ConsoleBox()->Lines();
    QCOMPARE(lines.count(line), 1);
    // The error comes after the welcome line, so it is seen in the console once it opens.
    QVERIFY(lines.indexOf(line) > lines.indexOf("Welcome to ZR5 Remote!"));
    QVERIFY(lines.indexOf("Welcome to ZR5 Remote!") >= 0);

    // The reset writes the store again: the user knows already.
    QTest::mouseClick(m_form->PageArea()->AdvancedPage()->RestFileInfoBtn(), Qt::LeftButton);
    QVERIFY(m_form->ConsoleBox()->Lines().contains("Reset import file info..."));
    // The reset writes the settings again, yet the error stays at one line.
    QCOMPARE(m_form->ConsoleBox()->Lines().count(line), 1);

    // The exit is neither stopped nor asked about; the loss goes where it is
    // still read when the window has gone.
    StderrCapture capture(appFile("stderr.txt"));
    m_form->close();
    const QString said = capture.Text();
    // The message must end with a newline and appear only once.
    QVERIFY2(said.contains(line + "\n"), qPrintable(said));
    QCOMPARE(said.count(line), 1);
    // The exit shows no dialog and raises no question.
    QVERIFY(m_prompter.messages.isEmpty());
    QCOMPARE(m_form->ConsoleBox()->Lines().count(line), 1);
}

// Creates the application object the widgets need and runs every private slot, with init and
// cleanup around each.
QTEST_MAIN(TstAppSettings)
#include "tst_app_settings.moc"

#include "BoardEngine.h"
#include "BoardWindow.h"
#include "Clock.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "TAdvancedPage.h"
#include "TBackupSet.h"
#include "TBoardImage.h"
#include "TConsole.h"
#include "TConsoleBox.h"
#include "TFactoryPage.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TPageArea.h"
#include "TSpinButton.h"
#include "TTopStrip.h"
#include "TUpdateBox.h"
#include "TestBoard.h"
#include "TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {
// Lets a test act when a box is shown, as the user would before clicking OK.
class HookedPrompter : public ScriptedPrompter
{
public:
    Answer MessageBox(Icon icon, const QString& text, Buttons buttons) override
    {
        if (onMessage)
            onMessage(text);
        return ScriptedPrompter::MessageBox(icon, text, buttons);
    }

    std::function<void(const QString&)> onMessage;
};
} // namespace

// The maintenance commands and the controller update in the real main
// window, against the in-process simulated board on simulated time.
class TstAppMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reloadButtons_data();
    void reloadButtons();
    void factoryButtons();
    void resetByMenu();
    void parameterTester_data();
    void parameterTester();
    void commandsThatChangeTheBoardForgetItsValues_data();
    void commandsThatChangeTheBoardForgetItsValues();
    void restoreBoxesStayAsClicked();
    void updateRunsTheToolBesideTheProgram();
    void updateRestoresAndTheMarksFollow();
    void updateByMenuWithoutTool();

private:
    void makeForm();
    void connectBoard();
    QStringList consoleLines() const { return m_form->ConsoleBox()->Lines(); }
    TFactoryPage* factory() const { return m_form->PageArea()->FactoryPage(); }
    BoardEngine& board() const { return m_sim->engine(); }
    // A stand-in for the tool beside the program running script, a firmware
    // pair for it and one-row organ and MIDI CC tables; returns the flash
    // file, empty when a file could not be written.
    QString writeUpdateTool(const QByteArray& script);
    QString tabText(int tab) const { return m_form->PageArea()->PageControl1()->tabText(tab); }

    std::unique_ptr<TestBoard> m_sim;
    HookedPrompter m_prompter;
    RecordingSound m_sound;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TForm1> m_form;
};

void TstAppMaintenance::init()
{
    m_sim = std::make_unique<TestBoard>();
    QVERIFY(m_sim->dir.isValid());
    m_prompter = HookedPrompter();
}

void TstAppMaintenance::cleanup()
{
    m_form.reset();
    m_sim.reset();
}

void TstAppMaintenance::makeForm()
{
    m_form.reset();
    m_form = MakeBoardWindow(m_session, m_sim->dir, m_prompter, m_sound);
}

void TstAppMaintenance::connectBoard()
{
    QVERIFY(m_sim->open(m_session->Link()));
    m_session->ZR5Record().Device = 0;
    m_form->ShowConnectedState();
    board().clearReceived();
}

void TstAppMaintenance::reloadButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("first");
    QTest::newRow("Reload Gen (9996)") << 4 << "9996?";
    QTest::newRow("Reload Cores (9997)") << 1 << "9998?";
    QTest::newRow("Reload FPGA (9998)") << 2 << "9998?";
    QTest::newRow("System Reset (9999)") << 3 << "9999?";
}

void TstAppMaintenance::reloadButtons()
{
    QFETCH(int, button);
    QFETCH(QString, first);
    makeForm();
    QTest::mouseClick(factory()->BitBtn(button), Qt::LeftButton);
    QCOMPARE(consoleLines().constLast(), QStringLiteral("##### Error: Not connected!"));

    connectBoard();
    QTest::mouseClick(factory()->BitBtn(button), Qt::LeftButton);
    QCOMPARE(m_sim->sentLines().value(0), first);
    QCOMPARE(consoleLines().mid(consoleLines().size() - 2), (QStringList{"Done.", ""}));
}

void TstAppMaintenance::factoryButtons()
{
    makeForm();
    TAdvancedPage* advanced = m_form->PageArea()->AdvancedPage();
    QVERIFY(!advanced->BtnSaveFactory()->isEnabled());
    connectBoard();
    m_session->ZR5Record().FirmwareVersion = 3.81;
    QTest::mouseClick(advanced->BtnSaveFactory(), Qt::LeftButton);
    QTest::mouseClick(advanced->BtnRestoreFactory(), Qt::LeftButton);
    QCOMPARE(m_sim->sentLines(), (QStringList{"SFX 1=9!", "SFX 2=9!"}));
    QVERIFY(consoleLines().contains("Current configuration saved to Factory Defaults"));
    QVERIFY(consoleLines().contains("Configuration restored from Factory Defaults"));
}

void TstAppMaintenance::resetByMenu()
{
    makeForm();
    connectBoard();
    m_form->Console().ConsoleLine(QStringLiteral("before the reset"));
    m_form->MainMenu1()->ResetZR51()->trigger();
    QVERIFY(m_sim->sentLines().contains("9999?"));
    QCOMPARE(consoleLines().value(0), QStringLiteral("Read info from ZR5..."));
}

void TstAppMaintenance::parameterTester_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("not connected") << false;
}

void TstAppMaintenance::parameterTester()
{
    QFETCH(bool, connected);
    makeForm();
    if (connected)
        connectBoard();
    factory()->TestParam()->setText(QStringLiteral("300"));
    QCOMPARE(m_sim->sentLines(), QStringList());
    factory()->ScrollBarTestParam()->setValue(12);
    QCOMPARE(factory()->TestVal()->text(), QStringLiteral("12"));
    QTest::mouseClick(factory()->SpinButton1()->UpButton(), Qt::LeftButton);
    QCOMPARE(factory()->TestParam()->text(), QStringLiteral("255"));
    QTest::mouseClick(factory()->SpinButton1()->DownButton(), Qt::LeftButton);
    QCOMPARE(factory()->TestParam()->text(), QStringLiteral("254"));
    factory()->ScrollBarTestParam()->setValue(0);
    QCOMPARE(factory()->TestVal()->text(), QStringLiteral("0"));
    QCOMPARE(m_sim->sentLines(), connected ? (QStringList{"300=12!", "254=0!"}) : QStringList());
}

void TstAppMaintenance::commandsThatChangeTheBoardForgetItsValues_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Factory Restore") << "factory restore";
    QTest::newRow("Reset ZR5") << "reset menu";
    QTest::newRow("System Reset (9999)") << "system reset";
    QTest::newRow("parameter tester") << "tester";
}

// The board's value of 430 changes behind the pages: a reset drops what was
// not stored, a factory restore replaces the stored values, the tester writes
// any parameter. What the window knew of it must not stay, or "Send Changed
// Params" would pass over the user's value as already on the board.
void TstAppMaintenance::commandsThatChangeTheBoardForgetItsValues()
{
    QFETCH(QString, command);
    makeForm();
    connectBoard();
    m_session->ZR5Record().FirmwareVersion = 3.81;
    TAdvancedPage* advanced = m_form->PageArea()->AdvancedPage();
    board().setValue(430, 1, true);
    if (command == "factory restore") {
        QTest::mouseClick(advanced->BtnSaveFactory(), Qt::LeftButton);
        board().setValue(430, 3, true);
    } else {
        board().setValue(430, 3, command != "reset menu" && command != "system reset");
    }
    TBoardImage& image = m_session->BoardImage();
    image.Confirm(430, 3);

    if (command == "factory restore") {
        QTest::mouseClick(advanced->BtnRestoreFactory(), Qt::LeftButton);
    } else if (command == "reset menu") {
        m_form->MainMenu1()->ResetZR51()->trigger();
    } else if (command == "system reset") {
        QTest::mouseClick(factory()->BitBtn(3), Qt::LeftButton);
    } else {
        factory()->TestParam()->setText(QStringLiteral("430"));
        factory()->ScrollBarTestParam()->setValue(1);
    }

    QCOMPARE(board().value(430), 1);
    const std::optional<int> known = image.ValueOf(430);
    QVERIFY2(!known || *known == 1, qPrintable(QString::number(known.value_or(-1))));
}

void TstAppMaintenance::restoreBoxesStayAsClicked()
{
    makeForm();
    TUpdateBox* update = m_form->UpdateBox();
    update->CheckRestorePresets()->click();
    QVERIFY(m_session->ZR5Record().RestorePresets);
    // Showing the presets again, as the backup does, keeps the user's choice.
    m_form->StateToControls();
    QVERIFY(update->CheckRestorePresets()->isChecked());
    update->CheckRestorePresets()->click();
    QVERIFY(!m_session->ZR5Record().RestorePresets);
}

QString TstAppMaintenance::writeUpdateTool(const QByteArray& script)
{
    const QString tool = m_sim->dir.filePath("avrdude");
    WriteTestFile(tool, script);
    QFile(tool).setPermissions(QFile(tool).permissions() | QFile::ExeOwner);
    const QString hex = m_sim->dir.filePath("zr5_test.hex");
    for (const QString& path : {hex, m_sim->dir.filePath("zr5_test.eep")})
        WriteTestFile(path, ":0100000001FE\r\n:00000001FF\r\n");
    for (const auto& [name, row] :
         {std::pair{"zr5_organ_defaults.csv", "430,\"Organ Model\",0,None,3,\"\"\n"},
          std::pair{"zr5_midi_cc_defaults.csv", "3005,\"Swell CC\",0,None,127,\"\"\n"}})
        WriteTestFile(m_sim->dir.filePath(name),
                      QByteArray("Number,Name,Value,Editor,Max,Comment\n") + row);
    return QTest::currentTestFailed() ? QString() : hex;
}

void TstAppMaintenance::updateRunsTheToolBesideTheProgram()
{
    // A stand-in for the tool beside the program that notes its arguments;
    // the board stays in its boot loader, as after a failed tool.
    const QString hex = writeUpdateTool(
        "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> args.txt; done\necho tool ran\n");
    QVERIFY(!hex.isEmpty());
    makeForm();
    connectBoard();
    m_form->UpdateBox()->CheckRestoreOrgan()->setChecked(true);
    m_prompter.fileNames.enqueue(hex);

    QTest::mouseClick(m_form->UpdateBox()->UpdateAVR(), Qt::LeftButton);

    QFile args(m_sim->dir.filePath("args.txt"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList got = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(got, (QStringList{"-pm644p", "-cstk500v1", "-P", m_session->Link().ComPortName(0),
                               "-b57600", "-U", "flash:w:" + hex + ":i", "-U",
                               "eeprom:w:" + m_sim->dir.filePath("zr5_test.eep") + ":i", "-e"}));
    const QStringList lines = consoleLines();
    QVERIFY(lines.contains("tool ran"));
    QVERIFY(lines.contains("Flash \u00b4file: " + hex));
    // The tool said it succeeded, but no firmware answers: no "Done.".
    QVERIFY(
        lines.constLast().startsWith("##### Error: The board does not answer after the update."));
    QVERIFY(!lines.contains("Done."));
    QVERIFY(board().inBootLoader());
    QCOMPARE(m_form->TopStrip()->DeviceView()->text(),
             QStringLiteral("ZR5SIM01, ZR5 simulated board on COM0"));
    QVERIFY(m_form->UpdateBox()->UpdateAVR()->isEnabled());
    // The board's settings went to a backup set before the board was touched.
    QCOMPARE(TBackupSet::List(m_sim->dir.filePath("backup")).size(), 1);
    // Whatever the backup read, the board may hold anything now.
    QCOMPARE(m_session->BoardImage().ValueOf(430), std::nullopt);
    QCOMPARE(tabText(TPageArea::OrganTab), QStringLiteral("Organ (1)"));
}

void TstAppMaintenance::updateRestoresAndTheMarksFollow()
{
    // Old firmware: the user resets the board when asked, the tool leaves
    // it as it is, and the board starts its firmware again once its boot
    // loader's time is up.
    const QString hex = writeUpdateTool("#!/bin/sh\necho tool ran\n");
    QVERIFY(!hex.isEmpty());
    board().options().firmwareVersion = 3.51;
    m_prompter.onMessage = [this](const QString& text) {
        if (text.startsWith("Insert RESET Jumper"))
            board().pressReset(Clock::current().nowMs() * 1000);
    };
    makeForm();
    connectBoard();
    board().setValue(430, 3, true);
    m_form->UpdateBox()->CheckRestoreOrgan()->setChecked(true);
    m_form->UpdateBox()->CheckRestoreMidi()->setChecked(false);
    m_form->UpdateBox()->CheckRestorePresets()->setChecked(true);
    m_prompter.fileNames.enqueue(hex);
    // A step from before the update, which the backup makes another time's.
    m_form->UndoStack()->push(new QUndoCommand(QStringLiteral("Edit Organ Model")));

    QTest::mouseClick(m_form->UpdateBox()->UpdateAVR(), Qt::LeftButton);

    const QStringList lines = consoleLines();
    QVERIFY2(lines.contains("Done."), qPrintable(lines.join('\n')));
    QCOMPARE(m_form->UndoStack()->count(), 0);
    QCOMPARE(board().value(430), 3);
    // The organ and preset pages were written back and the board answered
    // every value; the MIDI CC page was not, and the new firmware's values
    // are unknown.
    QCOMPARE(m_session->BoardImage().ValueOf(430), 3);
    QCOMPARE(tabText(TPageArea::OrganTab), QStringLiteral("Organ"));
    QCOMPARE(tabText(TPageArea::UpperTab), QStringLiteral("Upper"));
    QCOMPARE(tabText(TPageArea::LowerTab), QStringLiteral("Lower"));
    QCOMPARE(tabText(TPageArea::MidiCCTab), QStringLiteral("MIDI Custom CC (1)"));
}

void TstAppMaintenance::updateByMenuWithoutTool()
{
    makeForm();
    connectBoard();
    m_form->MainMenu1()->UpdateAVRFirmware1()->trigger();
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages.at(0).text,
             QStringLiteral("AVRdude.exe tool not found.\nZR5 Remote not properly installed."));
}

QTEST_MAIN(TstAppMaintenance)
#include "tst_app_maintenance.moc"

#include "BoardEngine.h"
#include "QuietConnectionView.h"
#include "RecordingHost.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "SimBoardBackend.h"
#include "SimFirmwareImage.h"
#include "TAvrUpdate.h"
#include "TBackupSet.h"
#include "TBoardImage.h"
#include "TBoardState.h"
#include "TConnection.h"
#include "TIdentification.h"
#include "TLink.h"
#include "TLinkTestAccess.h"
#include "TPageModel.h"
#include "TPageTableFile.h"
#include "TPresetFile.h"
#include "TZR5Record.h"
#include "TZr5Com.h"
#include "TestLink.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
class RecordingAvrView : public AvrUpdateView
{
public:
    void Repaint() override {}
    void ShowTables() override { ++tablesShown; }
    void StateToControls() override { states << "state to controls"; }
    void ControlsToState() override { states << "controls to state"; }
    int ChooseBackupSet(const QStringList& sets) override
    {
        offered << sets;
        return choice;
    }

    QStringList states;
    QList<QStringList> offered;
    int choice = 0;
    QStringList deviceViews;
    int tablesShown = 0;
};

const QString kDone = QStringLiteral("Done.");

QByteArray stkFrame(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (const int b : bytes)
        out += char(b);
    return out + char(0x20);
}
} // namespace

// The controller update on the in-process simulated board and simulated
// time. The tool is played by the test: it speaks the boot loader's
// protocol into the board as the real one would (tst_avrupdate_avrdude runs
// the real one).
class TestAvrUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bootLoaderEntry_data();
    void bootLoaderEntry();
    void settingsComeBackAfterTheUpdate();
    void missingEepromFileStopsAfterTheBackup();
    void unwrittenBackupIsSaidOfThatUpdateOnly();
    void allRestoreBoxesOff();
    void rotaryComesBackWithTheOrgan_data();
    void rotaryComesBackWithTheOrgan();
    void pageWithoutTableStopsBeforeTheBoardIsTouched_data();
    void pageWithoutTableStopsBeforeTheBoardIsTouched();
    void toolMissing();
    void notConnected();
    void dialogCancelled();
    void cancelDuringTheBackup();
    void unansweredBackupStopsBeforeTheBootLoader_data();
    void unansweredBackupStopsBeforeTheBootLoader();
    void failedToolStopsTheFlow_data();
    void failedToolStopsTheFlow();
    void retryAfterAFailedToolUsesTheSetTaken();
    void restoreStoppedPartWayIsNoSuccess_data();
    void restoreStoppedPartWayIsNoSuccess();
    void invalidFirmwareFileStopsBeforeTheBoardIsTouched_data();
    void invalidFirmwareFileStopsBeforeTheBoardIsTouched();
    void restoreFromBackupOffersNewestFirst();
    void restoreFromBackupWithoutABoardAnswerIsNoSuccess();
    void runsTheToolBesideTheProgram_data();
    void runsTheToolBesideTheProgram();
    void eepromFileName_data();
    void eepromFileName();

private:
    QString makeFirmwarePair(const QString& name, const QString& text, bool withEeprom = true);
    void boxes(bool organ, bool midi, bool presets);
    // The tool: programs the board with the pair, unless told not to.
    void programBoard(const QString& firmwareText);
    void identify();
    QStringList sentLines() const;
    int countSent(const QString& prefix) const;
    QString backupRoot() const { return m_dir->filePath("backup"); }
    // The user's own values, different from what new firmware starts with.
    void setUserValues();
    void verifyUserValues(bool expected);
    // Reads the newest backup set; false when there is none.
    bool newestSet(TBackupSet& set) const;
    // Makes the board image claim values the board does not hold.
    void makeImageStale();
    // The parameters of the pages' tables the board image knows, and those
    // whose value it claims although the board holds another.
    int imageKnown() const;
    QStringList imageClaimsNotHeld() const;

    std::shared_ptr<BoardEngine> m_engine;
    std::unique_ptr<TestLink> m_t;
    RecordingHost* m_host = nullptr;
    TZR5Record m_record;
    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
    RecordingAvrView m_view;
    QuietConnectionView m_connectionView;
    std::unique_ptr<TBoardState> m_state;
    std::unique_ptr<TConnection> m_connection;
    TPageModel m_pages;
    Prompter::FileRequest m_openDialog;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TIdentification> m_identification;
    std::unique_ptr<TAvrUpdate> m_update;
    TBoardImage m_image;

    struct ToolRun
    {
        QString program;
        QString parameters;
        QString port;
        bool boardInLoader;
    };
    QList<ToolRun> m_runs;
    // What the played tool flashes; empty: it fails without touching the board.
    QString m_toolFirmware = QStringLiteral("ZR5 Firmware 3.81 (test)");
    // How the played tool ends when it does not program the board.
    TToolResult m_toolFailure;
    bool m_resetOnOpen = false;
};

namespace {
const QList<QPair<int, int>> kUserValues{{430, 3}, {3005, 44}, {1003, 55}, {1256 + 17, 66}};
} // namespace

void TestAvrUpdate::setUserValues()
{
    for (const auto& [number, value] : kUserValues) {
        QVERIFY(m_engine->value(number) != value);
        m_engine->setValue(number, value, true);
    }
}

void TestAvrUpdate::verifyUserValues(bool expected)
{
    for (const auto& [number, value] : kUserValues)
        QVERIFY2((m_engine->value(number) == value) == expected,
                 qPrintable(QString::number(number)));
}

// Preset entries a set from disk holds: the preset files keep no Dummy values.
int heldPresetEntries()
{
    int n = 0;
    for (const auto side : {TPresetTable::Side::Upper, TPresetTable::Side::Lower})
        for (int i = 0; i < TPresetTable::entryCount; ++i)
            n += TPresetFile::isDummyEntry(side, i % TPresetTable::entriesPerPreset) ? 0 : 1;
    return n;
}

namespace {
// Not on any page: only a flash makes the board forget it.
constexpr int kOffPageParameter = 9001;

QList<int> pageParameters(const TPageModel& pages)
{
    QList<int> numbers;
    for (const TPageTable* table : {&pages.organ(), &pages.rotary(), &pages.midiCC()})
        for (int row = 1; row <= table->dataRowCount(); ++row)
            if (const std::optional<int> number = table->ParameterNumberOf(row))
                numbers << *number;
    for (const TPresetTable* table : {&pages.upperPresets(), &pages.lowerPresets()})
        for (int i = 0; i < TPresetTable::entryCount; ++i)
            numbers << table->parameterOf(i);
    return numbers;
}
} // namespace

void TestAvrUpdate::makeImageStale()
{
    for (const auto& [number, value] : kUserValues)
        m_image.Confirm(number, value + 1);
    m_image.Confirm(kOffPageParameter, 1);
}

int TestAvrUpdate::imageKnown() const
{
    int known = 0;
    for (const int number : pageParameters(m_pages))
        known += m_image.ValueOf(number) ? 1 : 0;
    return known;
}

QStringList TestAvrUpdate::imageClaimsNotHeld() const
{
    QStringList wrong;
    for (const int number : pageParameters(m_pages))
        if (const std::optional<int> value = m_image.ValueOf(number);
            value && *value != m_engine->value(number))
            wrong << QStringLiteral("%1: image %2, board %3")
                         .arg(number)
                         .arg(*value)
                         .arg(m_engine->value(number));
    return wrong;
}

bool TestAvrUpdate::newestSet(TBackupSet& set) const
{
    const QList<TBackupSet::Entry> sets = TBackupSet::List(backupRoot());
    return !sets.isEmpty() && set.Read(sets.constFirst().folder).ok();
}

void TestAvrUpdate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_engine = std::make_shared<BoardEngine>();
    m_t = std::make_unique<TestLink>(std::make_shared<SimBoardBackend>(m_engine));
    m_host = &m_t->host;
    m_record = TZR5Record();
    m_record.Device = 0;
    m_record.ComPort = 5;
    m_prompter = ScriptedPrompter();
    m_sound = RecordingSound();
    m_view = RecordingAvrView();
    m_pages = TPageModel();
    m_runs.clear();
    m_resetOnOpen = false;
    m_toolFirmware = QStringLiteral("ZR5 Firmware 3.81 (test)");
    m_toolFailure = TToolResult();
    m_toolFailure.ending = TToolResult::Ending::Exited;
    m_toolFailure.exitCode = 1;
    m_toolFailure.lastLine = QStringLiteral("avrdude done.  Thank you.");
    const QString data = QStringLiteral(ZR5_DATA_DIR);
    QVERIFY(TPageModel::LoadPageTableFile(m_pages.organ(), data + "/zr5_organ_defaults.csv").ok());
    QVERIFY(
        TPageModel::LoadPageTableFile(m_pages.midiCC(), data + "/zr5_midi_cc_defaults.csv").ok());
    m_openDialog = Prompter::FileRequest();
    m_openDialog.filters =
        QStringList{"FPGA Sound Engine BIT (fpga*.bit)", "Firmware HEX (zr*.hex)"};

    // The window's view of the connection: the state procedures and the
    // device texts, in order.
    m_state = std::make_unique<TBoardState>();
    m_identification =
        std::make_unique<TIdentification>(*m_t->com, m_record, *m_host, m_prompter, *m_state);
    connect(m_state.get(), &TBoardState::Shown, this, [this](bool connected) {
        m_view.states << (connected ? "connected" : "disconnected");
    });
    connect(m_state.get(), &TBoardState::Changed, this, [this] {
        const QString& text = m_state->DeviceText();
        if (text != (m_view.deviceViews.isEmpty() ? TBoardState::NotSelectedText()
                                                  : m_view.deviceViews.constLast()))
            m_view.deviceViews << text;
    });
    m_connection = std::make_unique<TConnection>(*m_t->com, m_record, *m_host, m_prompter, m_sound,
                                                 *m_state, m_connectionView);
    m_update = std::make_unique<TAvrUpdate>(*m_t->com, m_record, *m_host, m_prompter, m_sound,
                                            *m_connection, *m_identification, m_pages, m_view,
                                            m_openDialog);
    // The tool "exists" as this test's program file; the runner is the test.
    m_update->SetToolPaths(QCoreApplication::applicationFilePath(), QString());
    m_update->SetBackupFolder(m_dir->filePath("backup"));
    m_image.Reset(true);
    m_update->SetBoardImage(&m_image);
    m_update->SetToolRunner([this](const QString& program, const QString& parameters,
                                   const std::function<QString(const QString&)>& portMap) {
        // Like a cable that resets the board as the tool opens the port.
        if (m_resetOnOpen)
            m_engine->pressReset(Clock::current().nowMs() * 1000);
        m_runs.append(
            {program, parameters, portMap(QStringLiteral("COM5")), m_engine->inBootLoader()});
        if (m_toolFirmware.isEmpty())
            return m_toolFailure;
        programBoard(m_toolFirmware);
        TToolResult done;
        done.ending = TToolResult::Ending::Exited;
        done.exitCode = 0;
        return done;
    });
    QVERIFY(m_t->open());
    identify();
}

void TestAvrUpdate::identify()
{
    // What the connect flow found.
    m_identification->ReadBoardInfo();
    m_host->lines.clear();
    m_engine->clearReceived();
}

void TestAvrUpdate::cleanup()
{
    m_update.reset();
    m_connection.reset();
    m_identification.reset();
    m_t.reset();
    m_dir.reset();
}

QString TestAvrUpdate::makeFirmwarePair(const QString& name, const QString& text, bool withEeprom)
{
    const QString hex = m_dir->filePath(name);
    QString error;
    if (!SimFirmwareImage::writePair(hex, text, {}, &error))
        qWarning("%s", qPrintable(error));
    if (!withEeprom)
        QFile::remove(TAvrUpdate::EepromFileOf(hex));
    return hex;
}

void TestAvrUpdate::boxes(bool organ, bool midi, bool presets)
{
    m_record.RestoreOrgan = organ;
    m_record.RestoreMidi = midi;
    m_record.RestorePresets = presets;
}

void TestAvrUpdate::programBoard(const QString& firmwareText)
{
    qint64 now = Clock::current().nowMs() * 1000;
    const auto send = [&](const QByteArray& bytes) {
        m_engine->feed(bytes, now);
        now += 10'000;
        m_engine->take(m_engine->available(now), now);
    };
    const auto page = [&](char memory, int address, const QByteArray& data) {
        send(stkFrame({0x55, address & 0xff, address >> 8}));
        send(QByteArray(1, char(0x64)) + char(data.size() >> 8) + char(data.size() & 0xff) +
             memory + data + char(0x20));
    };
    send(stkFrame({0x30}));
    send(stkFrame({0x50}));
    send(stkFrame({0x56, 0xac, 0x80, 0, 0}));
    const QByteArray flash = SimFirmwareImage::flashImage(firmwareText);
    for (int at = 0; at < flash.size(); at += 256)
        page('F', at / 2, flash.mid(at, 256));
    const QByteArray eeprom = SimFirmwareImage::eepromImage({});
    for (int at = 0; at < eeprom.size(); at += 8)
        page('E', at, eeprom.mid(at, 8));
    send(stkFrame({0x51}));
}

QStringList TestAvrUpdate::sentLines() const
{
    QStringList lines;
    for (const BoardEngine::ReceivedLine& line : m_engine->receivedLines())
        lines << QString::fromLatin1(line.text);
    return lines;
}

int TestAvrUpdate::countSent(const QString& prefix) const
{
    int n = 0;
    for (const QString& line : sentLines())
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

void TestAvrUpdate::bootLoaderEntry_data()
{
    QTest::addColumn<double>("firmware");
    QTest::addColumn<QString>("fpga");
    QTest::addColumn<QStringList>("boxes");
    const QString reset = QStringLiteral("Insert RESET Jumper and pull same time when clicking OK");
    QTest::newRow("3.51: reset by hand") << 3.51 << "24061201" << QStringList{reset};
    QTest::newRow("3.52: asked by command") << 3.52 << "24061201" << QStringList();
    QTest::newRow("3.51 without FPGA configuration")
        << 3.51 << "00000000"
        << QStringList{"FPGA configuration is corrupted. Please insert CONF_DIS jumper before "
                       "continuing!",
                       reset, "Please remove CONF_DIS jumper and click OK when done!"};
    QTest::newRow("3.56 without FPGA configuration") << 3.56 << "00000000" << QStringList();
}

void TestAvrUpdate::bootLoaderEntry()
{
    QFETCH(double, firmware);
    QFETCH(QString, fpga);
    QFETCH(QStringList, boxes);
    const bool resetBox = firmware < 3.52;
    m_engine->options().firmwareVersion = firmware;
    m_engine->options().fpgaVersion = fpga;
    identify();
    this->boxes(false, false, false);
    const QString hex = makeFirmwarePair("zr5_new.hex", m_toolFirmware);
    m_prompter.fileNames.enqueue(hex);
    // Old firmware needs the reset: here, the tool's opening the port.
    m_resetOnOpen = resetBox;
    m_update->UpdateAVRClick();

    QCOMPARE(countSent("9980=0"), resetBox ? 0 : 1);
    QStringList shown;
    for (const ScriptedPrompter::Message& m : m_prompter.messages)
        shown << m.text;
    QCOMPARE(shown, boxes);
    QCOMPARE(m_runs.size(), 1);
    QVERIFY(m_runs.at(0).boardInLoader);
    QCOMPARE(m_record.FirmwareVersion, 3.81);
    QCOMPARE(m_prompter.fileAsks.at(0).request.title,
             QStringLiteral("Open ZR5 controller firmware (HEX):"));
    QCOMPARE(m_prompter.fileAsks.at(0).request.filterIndex, 1);
}

void TestAvrUpdate::settingsComeBackAfterTheUpdate()
{
    boxes(true, true, true);
    // The user's settings on the board, different from the factory values.
    m_engine->setValue(430, 3, true);
    m_engine->setValue(3005, 44, true);
    m_engine->setValue(1003, 55, true);
    m_engine->setValue(1256 + 17, 66, true);
    makeImageStale();
    const QString hex = makeFirmwarePair("zr5 new \"fw\".hex", m_toolFirmware);
    m_prompter.fileNames.enqueue(hex);
    m_engine->clearReceived();
    m_update->UpdateAVRClick();

    // The board image learnt every value the restore wrote, and forgot what
    // the flash may have changed.
    for (const auto& [number, value] : kUserValues)
        QCOMPARE(m_image.ValueOf(number), value);
    QCOMPARE(m_image.ValueOf(kOffPageParameter), std::nullopt);
    QCOMPARE(imageClaimsNotHeld(), QStringList());
    QCOMPARE(m_image.ChangedRows(m_pages.organ()), QList<int>());
    QCOMPARE(m_image.ChangedRows(m_pages.midiCC()), QList<int>());
    QCOMPARE(m_image.ChangedEntries(m_pages.upperPresets()), QList<int>());
    QCOMPARE(m_image.ChangedEntries(m_pages.lowerPresets()), QList<int>());

    // The new firmware started from its own EEPROM and got them back.
    QCOMPARE(m_record.FirmwareVersion, 3.81);
    QCOMPARE(m_engine->value(430), 3);
    QCOMPARE(m_engine->value(3005), 44);
    QCOMPARE(m_engine->value(1003), 55);
    QCOMPARE(m_engine->value(1256 + 17), 66);
    QVERIFY(m_engine->isNonVolatile(430));
    // One read and one write per data row and preset entry, nothing else.
    int rows = 0;
    for (const TPageTable* table : {&m_pages.organ(), &m_pages.midiCC()})
        for (int row = 1; row <= table->dataRowCount(); ++row)
            rows += table->ParameterNumberOf(row) ? 1 : 0;
    QCOMPARE(m_pages.organ().dataRowCount(), 128);
    QCOMPARE(countSent("wen=1"), rows + 2 * 256);
    QCOMPARE(countSent("430?"), 1);
    QCOMPARE(countSent("0?"), 0);
    QCOMPARE(countSent("0="), 0);

    QCOMPARE(m_runs.size(), 1);
    QCOMPARE(m_runs.at(0).parameters,
             TAvrUpdate::CommandLine(5, hex, TAvrUpdate::EepromFileOf(hex)));
    QVERIFY(m_runs.at(0).parameters.startsWith(
        "-C \"avrdude.conf\" -pm644p -cstk500v1 -P COM5 -b57600 -U flash:w:\""));
    // The in-process board has no device node: the port's own name is given.
    QCOMPARE(m_runs.at(0).port, m_t->link->ComPortName(5));
    QCOMPARE(m_view.deviceViews,
             (QStringList{"(in use by AVRdude)", "ZR5SIM01, ZR5 simulated board on COM5"}));
    QCOMPARE(m_view.states.count("connected"), 1);
    QCOMPARE(m_sound.played, QStringList{"ding.wav"});

    const QStringList& lines = m_host->lines;
    QVERIFY(lines.contains("Flash \u00b4file: " + hex));
    QVERIFY(lines.contains("EEPROM file: " + TAvrUpdate::EepromFileOf(hex)));
    QVERIFY(lines.contains("Reading current ZR5 data"));
    QVERIFY(lines.contains("Restore ZR5 data"));
    QCOMPARE(lines.mid(lines.size() - 4), (QStringList{"Click <Finalize> to set Factory Defaults",
                                                       QString(), kDone, QString()}));

    // The backup on disk holds what was on the board before the update.
    const QList<TBackupSet::Entry> sets = TBackupSet::List(backupRoot());
    QCOMPARE(sets.size(), 1);
    QVERIFY(lines.contains("Backup set: " + QDir::toNativeSeparators(sets.at(0).folder)));
    TBackupSet set;
    QVERIFY(set.Read(sets.at(0).folder).ok());
    QCOMPARE(set.organ().OrganValueOf(430), 3);
    QCOMPARE(set.midiCC().OrganValueOf(3005), 44);
    QCOMPARE(set.upperPresets().at(3), 55);
    QCOMPARE(set.lowerPresets().at(17), 66);
}

void TestAvrUpdate::missingEepromFileStopsAfterTheBackup()
{
    boxes(true, false, false);
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_new.hex", m_toolFirmware, false));
    m_update->UpdateAVRClick();

    QCOMPARE(m_host->lines.constLast(), QStringLiteral("##### Error: EEPROM file not found"));
    QVERIFY(!m_host->lines.contains(kDone));
    QCOMPARE(countSent("430?"), 1);
    QCOMPARE(countSent("9980=0"), 0);
    QVERIFY(m_runs.isEmpty());
    QVERIFY(m_t->link->Connected());
    QVERIFY(!m_engine->inBootLoader());
    QVERIFY(m_view.states.isEmpty() || !m_view.states.contains("disconnected"));
    // The board was not flashed: what the backup read is what it holds.
    QCOMPARE(imageKnown(), pageParameters(m_pages).size());
    QCOMPARE(imageClaimsNotHeld(), QStringList());
    QCOMPARE(m_image.ChangedRows(m_pages.organ()), QList<int>());
}

// A backup folder that cannot be made stops the update before the board is
// flashed; the next update, stopped for another reason, is not said to have
// failed on its backup too.
void TestAvrUpdate::unwrittenBackupIsSaidOfThatUpdateOnly()
{
    boxes(true, false, false);
    QFile blocker(m_dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_update->SetBackupFolder(m_dir->filePath("blocker/backup"));
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_new.hex", m_toolFirmware));
    m_update->UpdateAVRClick();
    QVERIFY(m_update->BackupNotWritten());
    QVERIFY(m_runs.isEmpty());
    QVERIFY(!m_host->lines.contains(kDone));

    m_update->SetBackupFolder(m_dir->filePath("backup"));
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_other.hex", m_toolFirmware, false));
    m_update->UpdateAVRClick();
    QCOMPARE(m_host->lines.constLast(), QStringLiteral("##### Error: EEPROM file not found"));
    QVERIFY(!m_update->BackupNotWritten());
}

void TestAvrUpdate::allRestoreBoxesOff()
{
    boxes(false, false, false);
    setUserValues();
    makeImageStale();
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_new.hex", m_toolFirmware));
    m_engine->clearReceived();
    m_update->UpdateAVRClick();
    // Nothing written back: the new firmware's values are not known.
    QCOMPARE(imageKnown(), 0);
    QCOMPARE(m_image.ValueOf(kOffPageParameter), std::nullopt);

    // Nothing is written back, and the new firmware starts from its own
    // values; the board's former ones are all in the backup set.
    QCOMPARE(countSent("wen=1"), 0);
    QCOMPARE(countSent("430?"), 1);
    QCOMPARE(countSent("1256?"), 1);
    QVERIFY(m_host->lines.contains("Restore ZR5 data"));
    QVERIFY(m_host->lines.contains(kDone));
    verifyUserValues(false);
    TBackupSet set;
    QVERIFY(newestSet(set));
    QCOMPARE(set.organ().OrganValueOf(430), 3);
    QCOMPARE(set.lowerPresets().at(17), 66);

    // "Restore from Backup" puts every one of them back, non-volatile.
    m_host->lines.clear();
    m_update->RestoreFromBackupClick();
    QCOMPARE(m_view.offered.size(), 1);
    QCOMPARE(m_view.offered.at(0).size(), 1);
    verifyUserValues(true);
    QVERIFY(m_engine->isNonVolatile(1256 + 17));
    for (const auto& [number, value] : kUserValues)
        QCOMPARE(m_image.ValueOf(number), value);
    QCOMPARE(imageClaimsNotHeld(), QStringList());
    QCOMPARE(m_host->lines.mid(m_host->lines.size() - 3),
             (QStringList{QString(), kDone, QString()}));
}

void TestAvrUpdate::rotaryComesBackWithTheOrgan_data()
{
    QTest::addColumn<bool>("organ");
    QTest::newRow("organ box on") << true;
    QTest::newRow("organ box off") << false;
}

// The new firmware starts the rotary page from its own values like every
// other; the organ box, which brings back the organ's sound, brings back the
// rotary speaker's with it.
void TestAvrUpdate::rotaryComesBackWithTheOrgan()
{
    QFETCH(bool, organ);
    QVERIFY(TPageModel::LoadPageTableFile(m_pages.rotary(),
                                          QStringLiteral(ZR5_DATA_DIR) + "/zr5_rotary_defaults.csv")
                .ok());
    boxes(organ, false, false);
    m_engine->setValue(600, 77, true);
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_new.hex", m_toolFirmware));
    m_update->UpdateAVRClick();

    QVERIFY(m_host->lines.contains(kDone));
    QCOMPARE(m_engine->value(600) == 77, organ);
    // The page shows what was written back.
    if (organ)
        QCOMPARE(m_pages.rotary().cell(TPageTable::valueColumn, 1), QStringLiteral("77"));
}

void TestAvrUpdate::pageWithoutTableStopsBeforeTheBoardIsTouched_data()
{
    QTest::addColumn<bool>("organ");
    QTest::addColumn<QString>("box");
    QTest::newRow("organ") << true << "Organ Defaults";
    QTest::newRow("MIDI CC") << false << "Midi Custom";
}

// A page whose table file was missing at start holds no rows: its settings
// could be neither kept nor written back, and would be lost to the new
// firmware's values under a ticked box and a "Done.".
void TestAvrUpdate::pageWithoutTableStopsBeforeTheBoardIsTouched()
{
    QFETCH(bool, organ);
    QFETCH(QString, box);
    (organ ? m_pages.organ() : m_pages.midiCC()) = TPageTable(0, 0);
    boxes(true, true, true);
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_new.hex", m_toolFirmware));
    m_update->UpdateAVRClick();

    const QString last = m_host->lines.constLast();
    QVERIFY2(last.startsWith("##### Error: ") && last.contains(box) &&
                 last.endsWith("firmware update stopped, the board was not changed"),
             qPrintable(last));
    QVERIFY(!m_host->lines.contains(kDone));
    QCOMPARE(countSent("9980=0"), 0);
    QVERIFY(m_runs.isEmpty());
    QVERIFY(!m_engine->inBootLoader());
}

void TestAvrUpdate::toolMissing()
{
    m_update->SetToolPaths(m_dir->filePath("avrdude"), m_dir->filePath("nowhere/avrdude"));
    m_update->UpdateAVRClick();
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages.at(0).icon, Prompter::Icon::Error);
    QCOMPARE(m_prompter.messages.at(0).text,
             QStringLiteral("AVRdude.exe tool not found.\nZR5 Remote not properly installed."));
    QVERIFY(m_host->lines.isEmpty());
    QVERIFY(m_prompter.fileAsks.isEmpty());
    QVERIFY(sentLines().isEmpty());
}

void TestAvrUpdate::notConnected()
{
    m_t->link->Ftdi()->closeDevice();
    TLinkTestAccess::SetConnected(*m_t->link, false);
    m_update->UpdateAVRClick();
    QCOMPARE(m_host->lines, QStringList{"Processing AVR update..."});
    QVERIFY(m_prompter.fileAsks.isEmpty());
}

void TestAvrUpdate::dialogCancelled()
{
    m_update->UpdateAVRClick();
    QCOMPARE(m_host->lines,
             (QStringList{"Processing AVR update...", "##### Warning: Process cancelled by user"}));
    QVERIFY(sentLines().isEmpty());
}

void TestAvrUpdate::cancelDuringTheBackup()
{
    boxes(true, true, true);
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_new.hex", m_toolFirmware));
    int flashes = 0;
    m_host->onFlash = [&] {
        // A few rows into the organ table.
        if (m_host->lines.contains("Reading current ZR5 data") && ++flashes == 5)
            m_host->cancelFlag = 1;
    };
    m_engine->clearReceived();
    m_update->UpdateAVRClick();

    // The board is left as it was: no boot loader, no tool, no backup set
    // made of a part of the values.
    QCOMPARE(countSent("9980=0"), 0);
    QCOMPARE(countSent("wen=1"), 0);
    QVERIFY(m_runs.isEmpty());
    QVERIFY(!m_engine->inBootLoader());
    QVERIFY(m_t->link->Connected());
    QVERIFY(TBackupSet::List(backupRoot()).isEmpty());
    QVERIFY(m_host->lines.contains("##### Warning: Process cancelled by user"));
    QVERIFY(m_host->lines.constLast().startsWith("##### Error: "));
    QVERIFY(!m_host->lines.contains(kDone));
}

void TestAvrUpdate::unansweredBackupStopsBeforeTheBootLoader_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("silent board") << int(BoardOptions::Fault::Silent);
    // A reply that misses its own query's deadline still answers the second
    // query for the same parameter (it names it); two seconds miss both.
    QTest::newRow("replies after the deadline") << int(BoardOptions::Fault::Slow);
}

void TestAvrUpdate::unansweredBackupStopsBeforeTheBootLoader()
{
    QFETCH(int, fault);
    boxes(true, true, true);
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_new.hex", m_toolFirmware));
    m_engine->options().fault = BoardOptions::Fault(fault);
    m_engine->options().slowMs = 2000;
    m_engine->clearReceived();
    m_update->UpdateAVRClick();

    // The first value missing ends it: no made-up value is kept or sent.
    QCOMPARE(countSent("9980=0"), 0);
    QCOMPARE(countSent("wen=1"), 0);
    QVERIFY(m_runs.isEmpty());
    QVERIFY(TBackupSet::List(backupRoot()).isEmpty());
    QVERIFY(!m_host->lines.contains(kDone));
    QVERIFY2(m_host->lines.constLast().startsWith("##### Error: No reply from the board for "
                                                  "parameter "),
             qPrintable(m_host->lines.constLast()));
    QVERIFY(!m_pages.organ().rowCells(1).join(',').contains("-999"));
}

void TestAvrUpdate::failedToolStopsTheFlow_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("how");
    const QString gaveUp = QStringLiteral("avrdude: stk500_recv(): programmer is not responding");
    QTest::newRow("exit 1") << int(TToolResult::Ending::Exited) << 1 << gaveUp
                            << "ended with exit code 1: " + gaveUp;
    QTest::newRow("killed") << int(TToolResult::Ending::Crashed) << -1
                            << "Writing | ################"
                            << "crashed: Writing | ################";
    QTest::newRow("cancelled") << int(TToolResult::Ending::Cancelled) << -1 << QString()
                               << "stopped by the user";
    QTest::newRow("hung") << int(TToolResult::Ending::TimedOut) << -1 << QString()
                          << "stopped after its time limit without finishing";
    QTest::newRow("not started") << int(TToolResult::Ending::NotStarted) << -1 << QString()
                                 << "could not be started";
}

void TestAvrUpdate::failedToolStopsTheFlow()
{
    QFETCH(int, ending);
    QFETCH(int, exitCode);
    QFETCH(QString, lastLine);
    QFETCH(QString, how);
    boxes(true, false, true);
    m_toolFirmware.clear();
    m_toolFailure.ending = TToolResult::Ending(ending);
    m_toolFailure.exitCode = exitCode;
    m_toolFailure.lastLine = lastLine;
    makeImageStale();
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_new.hex", "ZR5 Firmware 3.81"));
    m_update->UpdateAVRClick();

    // The board may hold anything now, its old values included or not.
    QCOMPARE(imageKnown(), 0);
    QCOMPARE(m_image.ValueOf(kOffPageParameter), std::nullopt);
    QVERIFY(m_engine->inBootLoader());
    QCOMPARE(countSent("wen=1"), 0);
    QVERIFY(!m_host->lines.contains("Restore ZR5 data"));
    QVERIFY(!m_host->lines.contains(kDone));
    QVERIFY(m_sound.played.isEmpty());
    const QStringList& lines = m_host->lines;
    QCOMPARE(lines.value(lines.size() - 2), "##### Error: AVRdude " + how);
    QVERIFY(lines.constLast().contains("boot loader"));
    QVERIFY(lines.constLast().contains(QDir::toNativeSeparators(m_update->BackupSetFolder())));
    QVERIFY(!m_update->BackupSetFolder().isEmpty());
    QVERIFY(m_update->BoardLeftInBootLoader());
    // The port is the program's again, so that the update can be run again.
    QVERIFY(m_t->link->Connected());
}

void TestAvrUpdate::retryAfterAFailedToolUsesTheSetTaken()
{
    boxes(true, true, true);
    setUserValues();
    const QString hex = makeFirmwarePair("zr5_new.hex", "ZR5 Firmware 3.81 (test)");
    const QString firmware = m_toolFirmware;
    m_toolFirmware.clear();
    m_prompter.fileNames.enqueue(hex);
    m_update->UpdateAVRClick();
    QVERIFY(m_engine->inBootLoader());
    const QString folder = m_update->BackupSetFolder();

    // The board in its boot loader answers no query: the set taken before
    // is what comes back, and no second (empty) set is made.
    m_toolFirmware = firmware;
    m_engine->clearReceived();
    m_host->lines.clear();
    m_prompter.fileNames.enqueue(hex);
    m_update->UpdateAVRClick();

    QCOMPARE(m_runs.size(), 2);
    QCOMPARE(countSent("9980=0"), 0);
    QCOMPARE(countSent("430?"), 0);
    QCOMPARE(TBackupSet::List(backupRoot()).size(), 1);
    QCOMPARE(m_update->BackupSetFolder(), folder);
    QCOMPARE(m_record.FirmwareVersion, 3.81);
    verifyUserValues(true);
    QVERIFY(!m_update->BoardLeftInBootLoader());
    for (const auto& [number, value] : kUserValues)
        QCOMPARE(m_image.ValueOf(number), value);
    QCOMPARE(imageClaimsNotHeld(), QStringList());
    QCOMPARE(m_host->lines.value(m_host->lines.size() - 2), kDone);
}

void TestAvrUpdate::restoreStoppedPartWayIsNoSuccess_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("countsLine");
    QTest::newRow("cancelled") << true
                               << "^##### Warning: (10) of \\d+ values restored; the backup set .+ "
                                  "holds them all$";
    // The board takes the value but its reply never comes.
    QTest::newRow("board falls silent")
        << false
        << "^##### Error: No reply from the board for parameter (\\d+): (\\d+) of \\d+ values "
           "restored; the backup set .+ holds them all$";
}

void TestAvrUpdate::restoreStoppedPartWayIsNoSuccess()
{
    QFETCH(bool, cancel);
    QFETCH(QString, countsLine);
    boxes(true, true, true);
    makeImageStale();
    m_prompter.fileNames.enqueue(makeFirmwarePair("zr5_new.hex", m_toolFirmware));
    int flashes = 0;
    m_host->onFlash = [&] {
        if (!m_host->lines.contains("Restore ZR5 data") || ++flashes != 10)
            return;
        if (cancel)
            m_host->cancelFlag = 1;
        else
            m_engine->options().fault = BoardOptions::Fault::Silent;
    };
    m_update->UpdateAVRClick();

    const QStringList& lines = m_host->lines;
    QCOMPARE(lines.contains("##### Warning: Process cancelled by user"), cancel);
    const QRegularExpression counts(countsLine);
    const qsizetype at = lines.indexOf(counts);
    QVERIFY2(at >= 0, qPrintable(lines.join('\n')));
    const QRegularExpressionMatch match = counts.match(lines.at(at));
    QVERIFY(!lines.contains(kDone));
    QVERIFY(!lines.contains("Click <Finalize> to set Factory Defaults"));
    QVERIFY(m_sound.played.isEmpty());

    // Known are the writes the board answered, nothing from before the flash.
    QCOMPARE(imageKnown(), match.captured(match.lastCapturedIndex()).toInt());
    QCOMPARE(imageClaimsNotHeld(), QStringList());
    QCOMPARE(m_image.ValueOf(kOffPageParameter), std::nullopt);
    if (!cancel)
        QCOMPARE(m_image.ValueOf(match.captured(1).toInt()), std::nullopt);
}

void TestAvrUpdate::invalidFirmwareFileStopsBeforeTheBoardIsTouched_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("where");
    QTest::newRow("flash checksum")
        << "hex" << QByteArray(":020000000C9460\n:00000001FF\n") << ", line 1: checksum error";
    QTest::newRow("flash into the boot loader")
        << "hex" << QByteArray(":02F000000C946E\n:00000001FF\n") << ", line 1: address";
    QTest::newRow("flash without end")
        << "hex" << QByteArray(":020000000C945E\n") << ": no end record";
    QTest::newRow("empty flash file") << "hex" << QByteArray() << ": no end record";
    QTest::newRow("EEPROM beyond 2 KiB")
        << "eep" << QByteArray(":0100000001FE\n:01080000AA4D\n:00000001FF\n")
        << ", line 2: address";
}

void TestAvrUpdate::invalidFirmwareFileStopsBeforeTheBoardIsTouched()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, where);
    boxes(false, false, false);
    const QString hex = makeFirmwarePair("zr5_new.hex", m_toolFirmware);
    const QString broken = file == "hex" ? hex : TAvrUpdate::EepromFileOf(hex);
    QFile out(broken);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    out.close();
    m_prompter.fileNames.enqueue(hex);
    m_engine->clearReceived();
    m_update->UpdateAVRClick();

    QCOMPARE(countSent("9980=0"), 0);
    QVERIFY(m_runs.isEmpty());
    QVERIFY(!m_engine->inBootLoader());
    QVERIFY(m_t->link->Connected());
    const QString last = m_host->lines.constLast();
    QVERIFY2(last.startsWith("##### Error: Not a valid Intel HEX file: " +
                             QDir::toNativeSeparators(broken) + where),
             qPrintable(last));
}

void TestAvrUpdate::restoreFromBackupOffersNewestFirst()
{
    // Two sets of different board states; the older one is chosen.
    TBackupSet set;
    set.organ() = m_pages.organ();
    for (int row = 1; row <= set.organ().dataRowCount(); ++row)
        set.organ().setCell(TPageTable::valueColumn, row, "0");
    set.organ().SetOrganValueOf(430, 2);
    QVERIFY(set.Write(backupRoot(), QDateTime(QDate(2026, 1, 2), QTime(10, 0)), nullptr).ok());
    set.organ().SetOrganValueOf(430, 3);
    QVERIFY(set.Write(backupRoot(), QDateTime(QDate(2026, 3, 4), QTime(10, 0)), nullptr).ok());
    // A Dummy entry the files do not keep, as a page read found it.
    int dummy = 0;
    while (!TPresetFile::isDummyEntry(TPresetTable::Side::Upper,
                                      dummy % TPresetTable::entriesPerPreset))
        ++dummy;
    const int dummyParameter = m_pages.upperPresets().parameterOf(dummy);
    m_engine->setValue(dummyParameter, 5, true);
    m_pages.upperPresets().setAt(dummy, 5);
    m_image.Confirm(dummyParameter, 5);
    m_view.choice = 1;
    m_engine->clearReceived();
    m_update->RestoreFromBackupClick();

    QCOMPARE(m_view.offered.size(), 1);
    QCOMPARE(m_view.offered.at(0).size(), 2);
    QVERIFY(m_view.offered.at(0).at(0).startsWith("2026-03-04 10:00:00"));
    QCOMPARE(m_engine->value(430), 2);
    QVERIFY(m_engine->isNonVolatile(430));
    // Every row and preset entry the files hold, each once.
    int rows = 0;
    for (int row = 1; row <= set.organ().dataRowCount(); ++row)
        rows += set.organ().ParameterNumberOf(row) ? 1 : 0;
    QCOMPARE(countSent("wen=1"), rows + heldPresetEntries());
    QVERIFY(m_host->lines.contains(
        QStringLiteral("%1 of %1 values restored").arg(rows + heldPresetEntries())));
    QCOMPARE(m_pages.organ().OrganValueOf(430), 2);
    QCOMPARE(m_image.ValueOf(430), 2);
    QCOMPARE(imageClaimsNotHeld(), QStringList());
    QCOMPARE(m_image.ChangedRows(m_pages.organ()), QList<int>());
    // Not sent, so the board and the page keep it.
    QCOMPARE(m_engine->value(dummyParameter), 5);
    QCOMPARE(m_pages.upperPresets().at(dummy), 5);
    QVERIFY(!m_image.ChangedEntries(m_pages.upperPresets()).contains(dummy));
    QCOMPARE(m_host->lines.value(m_host->lines.size() - 2), kDone);
}

void TestAvrUpdate::restoreFromBackupWithoutABoardAnswerIsNoSuccess()
{
    TBackupSet set;
    set.organ() = m_pages.organ();
    QVERIFY(set.Write(backupRoot(), QDateTime::currentDateTime(), nullptr).ok());
    // What a page read found before.
    for (const int number : pageParameters(m_pages))
        m_image.Confirm(number, m_engine->value(number));
    m_engine->options().fault = BoardOptions::Fault::Silent;
    m_update->RestoreFromBackupClick();
    const QString last = m_host->lines.constLast();
    const QRegularExpressionMatch unanswered =
        QRegularExpression("^##### Error: No reply from the board for parameter (\\d+): ")
            .match(last);
    QVERIFY2(unanswered.hasMatch(), qPrintable(last));
    // The board may or may not have taken that one value; the others were
    // not sent and stay known.
    QCOMPARE(m_image.ValueOf(unanswered.captured(1).toInt()), std::nullopt);
    QCOMPARE(imageKnown(), pageParameters(m_pages).size() - 1);
    int rows = 0;
    for (int row = 1; row <= set.organ().dataRowCount(); ++row)
        rows += set.organ().ParameterNumberOf(row) ? 1 : 0;
    QVERIFY2(
        last.endsWith(QStringLiteral(": 0 of %1 values restored").arg(rows + heldPresetEntries())),
        qPrintable(last));
    QVERIFY(!m_host->lines.contains(kDone));
}

void TestAvrUpdate::runsTheToolBesideTheProgram_data()
{
    QTest::addColumn<bool>("confBeside");
    QTest::newRow("own configuration") << true;
    QTest::newRow("system configuration") << false;
}

void TestAvrUpdate::runsTheToolBesideTheProgram()
{
    QFETCH(bool, confBeside);
    // A stand-in tool that writes down how it was started.
    const QString folder = m_dir->filePath("program folder");
    QVERIFY(QDir().mkpath(folder));
    const QString tool = folder + "/avrdude";
    QFile script(tool);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\npwd > args.txt\nfor a in \"$@\"; do echo \"$a\" >> args.txt; done\n"
                 "echo programming done\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    if (confBeside) {
        QFile conf(folder + "/avrdude.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
    }

    TAvrUpdate update(*m_t->com, m_record, *m_host, m_prompter, m_sound, *m_connection,
                      *m_identification, m_pages, m_view, m_openDialog);
    update.SetToolPaths(tool, QString());
    update.SetBackupFolder(m_dir->filePath("backup"));
    boxes(false, false, false);
    const QString hex = makeFirmwarePair("zr5 \"quoted\" fw.hex", m_toolFirmware);
    m_prompter.fileNames.enqueue(hex);
    update.UpdateAVRClick();

    QFile args(folder + "/args.txt");
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList got = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList expected{folder};
    if (confBeside)
        expected << "-C"
                 << "avrdude.conf";
    expected << "-pm644p"
             << "-cstk500v1"
             << "-P" << m_t->link->ComPortName(5) << "-b57600"
             << "-U"
             << "flash:w:" + hex + ":i"
             << "-U"
             << "eeprom:w:" + TAvrUpdate::EepromFileOf(hex) + ":i"
             << "-e";
    QCOMPARE(got, expected);
    // Its output went to the console as it came.
    QVERIFY(m_host->lines.contains("programming done"));
}

void TestAvrUpdate::eepromFileName_data()
{
    QTest::addColumn<QString>("flash");
    QTest::addColumn<QString>("eeprom");
    QTest::newRow("plain") << "/a/zr5_std.hex"
                           << "/a/zr5_std.eep";
    QTest::newRow("upper case") << "/a/ZR5.HEX"
                                << "/a/ZR5.eep";
    QTest::newRow("dot in a folder") << "/a.b/zr5"
                                     << "/a.b/zr5.eep";
    QTest::newRow("two dots") << "/a/zr5.v2.hex"
                              << "/a/zr5.v2.eep";
    QTest::newRow("name ending in a dot") << "/a/zr5."
                                          << "/a/zr5.eep";
    QTest::newRow("only an extension") << "/a/.hex"
                                       << "/a/.eep";
}

void TestAvrUpdate::eepromFileName()
{
    QFETCH(QString, flash);
    QFETCH(QString, eeprom);
    QCOMPARE(TAvrUpdate::EepromFileOf(flash), eeprom);
}

QTEST_GUILESS_MAIN(TestAvrUpdate)
#include "tst_avrupdate.moc"

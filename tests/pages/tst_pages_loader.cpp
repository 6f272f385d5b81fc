/*
 * Loads a program folder's page files through TPageModel and checks what the host is told and
 * which tables change. LoadPageTables reads the organ, rotary, MIDI CC, upper and lower preset
 * files in that order. It writes one host line per file, a "Using" line or an error, and returns
 * the Pages flags of those that loaded. A page that fails keeps its previous table. The MIDI
 * target list is rebuilt from the organ rows, plus button entries once LoadButtonTable has run.
 * LoadButtonTable and LoadMenuTable read their side files separately and return whether the file
 * was found.
 */
#include "PagesTestFiles.h"
#include "RecordingHost.h"
#include "TPageModel.h"
#include "TPageTableFile.h"
#include "TTextFile.h"

#include <QTest>

namespace {

// A program folder with small page files; each test removes or spoils some.
struct Folder
{
    // Declared before paths: members are initialised in declaration order, so the folder exists
    // when paths is built from dir.path().
    QTemporaryDir dir;
    // Points each page at its standard file name inside dir; a test may redirect single entries
    // afterwards.
    TPageFilePaths paths = TPageFilePaths::defaults(dir.path());

    Folder()
    {
        // Two organ rows; their numbers 477 and 481 become MIDI targets with their names.
        writeFixture(
            dir, "zr5_organ_defaults.csv",
            "Number,Name,Value,Editor,Max\r\n477,Core,2,ScanCore,7\r\n481,Pins,5,None,255\r\n");
        writeFixture(dir, "zr5_rotary_defaults.csv", "Number,Name,Value\r\n600,Horn,48\r\n");
        writeFixture(dir, "zr5_midi_cc_defaults.csv",
                     "Number,Controller,Target,Note\r\n3000,CC0,477,x\r\n");
        // 256 identical lines, so entries 0 and 255 of each preset side read back the side's
        // value.
        writeFixture(dir, "zr5_upper_presets.csv",
                     QByteArray("Preset0_Drawbar0=127\r\n").repeated(256));
        writeFixture(dir, "zr5_lower_presets.csv",
                     QByteArray("Preset0_Drawbar0=64\r\n").repeated(256));
        writeFixture(dir, "zr5_buttons.csv", "906=Leslie Run\r\n");
        // Two lines under the same menu key, which makes one menu with two choices; it is queried
        // below in lower case.
        writeFixture(dir, "zr5_dropdown_menus.csv",
                     "ScanCore=OrganScan61\r\nScanCore=MIDI input\r\n");
    }
    // QVERIFY here leaves only this helper on failure, but the failure is still recorded for the
    // test.
    void remove(const QString& name) { QVERIFY(QFile::remove(dir.filePath(name))); }
};

// Expected host lines after a full load, in load order, with file names shown without their
// folder.
const QStringList kAllUsed{
    "Using Organ Param file: zr5_organ_defaults.csv",
    "Using Rotary Param file: zr5_rotary_defaults.csv",
    "Using MIDI CC file: zr5_midi_cc_defaults.csv",
    "Using Upper Presets file: zr5_upper_presets.csv",
    "Using Lower Presets file: zr5_lower_presets.csv",
};

} // namespace

class TstPagesLoader : public QObject
{
    Q_OBJECT

private slots:
    void loadsAllPagesInOrder();
    void missingFilesReportedAndTablesKept_data();
    void missingFilesReportedAndTablesKept();
    void emptyOrganFileReportedAndTableKept();
    void eachLoadedPageIsAnnouncedBeforeItsLine();
    void reloadRebuildsTargetsWithButtonsOnce();
    void sideTablesMissing();
    void menuTableEmptiedWhenMissing();
    void userChosenFileNamedWithoutFolder();
    void foreignNumbersNamedAtStartUp_data();
    void foreignNumbersNamedAtStartUp();
};

void TstPagesLoader::loadsAllPagesInOrder()
{
    Folder folder;
    TPageModel model;
    RecordingHost host;
    const TPageModel::Pages pages = model.LoadPageTables(folder.paths, host);
    QCOMPARE(host.lines, kAllUsed);
    // Every page loaded, so all five flags are set.
    QCOMPARE(pages, TPageModel::Pages(TPageModel::OrganPage | TPageModel::RotaryPage |
                                      TPageModel::MidiCCPage | TPageModel::UpperPage |
                                      TPageModel::LowerPage));
    // Three rows are the header plus the two data rows; column access is cell(column, row), and
    // the same holds for CellInt.
    QCOMPARE(model.organ().rowCount(), 3);
    QCOMPARE(model.organ().columnCount(), 5);
    QCOMPARE(model.rotary().cell(2, 1), QStringLiteral("48"));
    QCOMPARE(model.midiCC().CellInt(2, 1), 477);
    QCOMPARE(model.upperPresets().at(255), 127);
    QCOMPARE(model.lowerPresets().at(0), 64);
    // The target list starts with entry 0 for no assignment, followed by the organ rows'
    // number=name pairs.
    QCOMPARE(model.midiTargets().lines(),
             (QStringList{"0=(not assigned)", "477=Core", "481=Pins"}));
}

// For each missing file: the index of the host line it replaces and the page flag that must be
// absent.
void TstPagesLoader::missingFilesReportedAndTablesKept_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("page");
    QTest::newRow("organ") << "zr5_organ_defaults.csv" << 0 << int(TPageModel::OrganPage);
    QTest::newRow("rotary") << "zr5_rotary_defaults.csv" << 1 << int(TPageModel::RotaryPage);
    QTest::newRow("midi cc") << "zr5_midi_cc_defaults.csv" << 2 << int(TPageModel::MidiCCPage);
    QTest::newRow("upper") << "zr5_upper_presets.csv" << 3 << int(TPageModel::UpperPage);
    QTest::newRow("lower") << "zr5_lower_presets.csv" << 4 << int(TPageModel::LowerPage);
}

void TstPagesLoader::missingFilesReportedAndTablesKept()
{
    QFETCH(QString, missing);
    QFETCH(int, line);
    QFETCH(int, page);
    Folder folder;
    folder.remove(missing);
    TPageModel model;
    // Marks placed in a fresh model's tables; only the page whose file is missing is checked to
    // keep its mark.
    model.organ().setCell(1, 5, "kept");
    model.upperPresets().setAt(3, 9);
    model.lowerPresets().setAt(3, 9);
    RecordingHost host;
    const TPageModel::Pages pages = model.LoadPageTables(folder.paths, host);

    QStringList expected = kAllUsed;
    // The error takes the place of that page's Using line, and every other page still loads.
    expected[line] = "##### Error: Missing file " + missing;
    QCOMPARE(host.lines, expected);
    QVERIFY(!pages.testFlag(TPageModel::Page(page)));
    if (page == TPageModel::OrganPage)
        QCOMPARE(model.organ().cell(1, 5), QStringLiteral("kept"));
    if (page == TPageModel::UpperPage)
        QCOMPARE(model.upperPresets().at(3), 9);
    if (page == TPageModel::LowerPage)
        QCOMPARE(model.lowerPresets().at(3), 9);
}

void TstPagesLoader::emptyOrganFileReportedAndTableKept()
{
    Folder folder;
    writeFixture(folder.dir, "zr5_organ_defaults.csv", "");
    TPageModel model;
    RecordingHost host;
    const TPageModel::Pages pages = model.LoadPageTables(folder.paths, host);
    QVERIFY(!pages.testFlag(TPageModel::OrganPage));
    QVERIFY(host.lines.first().startsWith("##### Error: File "));
    QVERIFY(host.lines.first().contains("zr5_organ_defaults.csv is empty"));
    QCOMPARE(host.lines.mid(1), kAllUsed.mid(1));
    // 129 rows by 6 columns is a fresh model's organ table, so the empty file changed nothing.
    QCOMPARE(model.organ().rowCount(), 129);
    QCOMPARE(model.organ().columnCount(), 6);
}

void TstPagesLoader::eachLoadedPageIsAnnouncedBeforeItsLine()
{
    Folder folder;
    folder.remove("zr5_rotary_defaults.csv");
    writeFixture(folder.dir, "zr5_midi_cc_defaults.csv", "");
    TPageModel model;
    RecordingHost host;
    QStringList seen;
    // The callback runs after a page's table is filled but before its host line is written. Organ
    // sees 0 lines. Upper (flag 8) sees 3: organ, missing rotary, empty MIDI CC. Lower (flag 16)
    // sees 4 and already holds its value 64.
    model.LoadPageTables(folder.paths, host, [&](TPageModel::Page page) {
        // The lower file is not read yet when the upper table is announced.
        seen << QStringLiteral("%1 after %2 lines, lower %3")
                    .arg(int(page))
                    .arg(host.lines.size())
                    .arg(model.lowerPresets().at(0));
    });
    // Organ first; the missing rotary and the empty MIDI CC file are not
    // announced; the lower table is new when its own turn comes.
    QCOMPARE(seen, (QStringList{"1 after 0 lines, lower 0", "8 after 3 lines, lower 0",
                                "16 after 4 lines, lower 64"}));
}

void TstPagesLoader::reloadRebuildsTargetsWithButtonsOnce()
{
    Folder folder;
    TPageModel model;
    RecordingHost host;
    model.LoadPageTables(folder.paths, host);
    // Adds button 906 to the target list.
    QVERIFY(model.LoadButtonTable(folder.dir.path(), host));
    const QStringList withButtons{"0=(not assigned)", "477=Core", "481=Pins", "906=Leslie Run"};
    QCOMPARE(model.midiTargets().lines(), withButtons);

    // A second load rebuilds the target list from scratch, so button 906 appears once, not twice.
    model.LoadPageTables(folder.paths, host);
    QCOMPARE(model.midiTargets().lines(), withButtons);
}

void TstPagesLoader::sideTablesMissing()
{
    QTemporaryDir empty;
    TPageModel model;
    RecordingHost host;
    // Both side loaders report their missing file and return false.
    QVERIFY(!model.LoadButtonTable(empty.path(), host));
    QVERIFY(!model.LoadMenuTable(empty.path(), host));
    QCOMPARE(host.lines, (QStringList{"##### Error: Missing file zr5_buttons.csv",
                                      "##### Error: Missing file zr5_dropdown_menus.csv"}));
    // Without buttons the MIDI CC page offers the organ names only.
    model.RebuildMidiTargetList();
    // One entry for "not assigned" plus one per organ data row.
    QCOMPARE(model.midiTargets().count(), 1 + model.organ().dataRowCount());
}

void TstPagesLoader::menuTableEmptiedWhenMissing()
{
    Folder folder;
    TPageModel model;
    RecordingHost host;
    QVERIFY(model.LoadMenuTable(folder.dir.path(), host));
    QVERIFY(model.menus().hasMenu("scancore"));
    folder.remove("zr5_dropdown_menus.csv");
    // A missing menu file empties the menus loaded earlier rather than leaving them in place.
    QVERIFY(!model.LoadMenuTable(folder.dir.path(), host));
    QVERIFY(model.menus().lines().isEmpty());
}

void TstPagesLoader::userChosenFileNamedWithoutFolder()
{
    Folder folder;
    QVERIFY(QDir(folder.dir.path()).mkdir("mine"));
    // Files outside the default names and folders are still reported by file name alone.
    folder.paths.rotary = folder.dir.filePath("mine/zr_rotary_live.csv");
    writeFixture(folder.dir, "mine/zr_rotary_live.csv", "n,name,value\r\n");
    folder.paths.midiCC = folder.dir.filePath("mine/gone.csv");
    TPageModel model;
    RecordingHost host;
    model.LoadPageTables(folder.paths, host);
    QCOMPARE(host.lines[1], QStringLiteral("Using Rotary Param file: zr_rotary_live.csv"));
    QCOMPARE(host.lines[2], QStringLiteral("##### Error: Missing file gone.csv"));
    // A rotary file with only its header loads as one row, whereas importing such a file through
    // the dialog fails.
    QCOMPARE(model.rotary().rowCount(), 1);
}

// Each row gives the file, its contents, the page index (also the index of its Using line), and
// the warning with %1 for the file's display path.
void TstPagesLoader::foreignNumbersNamedAtStartUp_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("warning");

    // Both out-of-range organ lines, 3 and 4, are named in a single warning.
    QTest::newRow("organ, system reset") << "zr5_organ_defaults.csv"
                                         << QByteArray("Number,Name,Value,Editor,Max\r\n"
                                                       "477,Core,2,ScanCore,7\r\n"
                                                       "9999,Reset,0,None,1\r\n"
                                                       "600,Horn,0,None,1\r\n")
                                         << 0
                                         << "##### Warning: Parameter number outside 1 to 599 in "
                                            "%1, never read or sent: lines 3, 4";
    QTest::newRow("rotary, an organ number")
        << "zr5_rotary_defaults.csv" << QByteArray("Number,Name,Value\r\n5,Horn,48\r\n") << 1
        << "##### Warning: Parameter number outside 600 to 899 in %1, "
           "never read or sent: line 2";
    QTest::newRow("MIDI CC") << "zr5_midi_cc_defaults.csv"
                             << QByteArray("Number,Controller,Target,Note\r\n"
                                           "3000,CC0,477,x\r\n9999,CC1,0,x\r\n")
                             << 2
                             << "##### Warning: Parameter number outside 3000 to 3127 in "
                                "%1, never read or sent: line 3";
}

// The row stays on the page as the file has it (the user edits it there),
// named once at start-up; it never names a parameter.
void TstPagesLoader::foreignNumbersNamedAtStartUp()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(int, page);
    QFETCH(QString, warning);
    Folder folder;
    writeFixture(folder.dir, file, contents);
    RecordingHost host;
    TPageModel model;
    model.LoadPageTables(folder.paths, host);

    QStringList expected = kAllUsed;
    // The warning comes right after that page's Using line.
    expected.insert(page + 1, warning.arg(TTextFile::displayPath(folder.dir.filePath(file))));
    QCOMPARE(host.lines, expected);
    const TPageTable* tables[] = {&model.organ(), &model.rotary(), &model.midiCC()};
    const TPageTable& table = *tables[page];
    // Row 0 is the header, so dataRowCount is the index of the last row, which holds the foreign
    // number in each file.
    const int foreign = table.dataRowCount();
    QVERIFY(table.HasForeignNumber(foreign));
    // A foreign row yields no parameter number.
    QVERIFY(!table.ParameterNumberOf(foreign));
    QCOMPARE(table.rowCells(foreign),
             TPageTableFile::splitFields(QString::fromLatin1(contents.split('\n').at(foreign))));
    // Neither foreign number may appear among the MIDI targets.
    for (const QString& target : model.midiTargets().lines())
        QVERIFY2(!target.startsWith("9999=") && !target.startsWith("600="), qPrintable(target));
}

QTEST_GUILESS_MAIN(TstPagesLoader)
#include "tst_pages_loader.moc"

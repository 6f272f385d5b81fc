/*
 * Tests backup sets kept on disk and the board readout that fills them. sampleSet builds a set in
 * memory. Write stores it as a folder under a root and returns that folder's path. List scans a
 * root for complete sets, with time, snapshot flag and label. Read loads a folder and, when it
 * refuses, leaves its target as it was. The readout tests run TBackupTransfer over a TestLink
 * whose ScriptedDevice answers each question ending in "?\r" after a scheduled delay, while the
 * host's onFlash hook advances the fake clock.
 */
#include "ScriptedBackend.h"
#include "ScriptedDevice.h"
#include "TBackupSet.h"
#include "TBackupTransfer.h"
#include "TPageTableFile.h"
#include "TestLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Backup sets on disk: whole sets only, never one over another, newest first;
// and the strict reading of the board's values that fills them.
class TstBackupSet : public QObject
{
    Q_OBJECT

private slots:
    void setsComeBackNewestFirst();
    void incompleteSetsAreNotOffered();
    void snapshotKeepsItsName_data();
    void snapshotKeepsItsName();
    void valueMissingInAFileIsRefused();
    void numberThatIsNoSettingIsRefused_data();
    void numberThatIsNoSettingIsRefused();
    void readValueTakesOnlyAnAnswerToTheQuery_data();
    void readValueTakesOnlyAnAnswerToTheQuery();
    void foreignPageRowIsLeftOutOfTheBackup();
};

namespace {
// Builds a set whose value shows up in the organ value of setting 430, in upper preset slot 3 and,
// negated, in lower preset slot 253. Each written set can therefore be told apart when it is read
// back; setting 431 stays at -5 in every set.
TBackupSet sampleSet(int value)
{
    TBackupSet set;
    set.organ() = TPageTable(3, 3);
    set.organ().setRowCells(0, {"Nr", "Name", "Value"});
    set.organ().setRowCells(1, {"430", "Vibrato", QString::number(value)});
    set.organ().setRowCells(2, {"431", "Chorus", "-5"});
    set.upperPresets().setAt(3, value);
    set.lowerPresets().setAt(253, -value);
    set.lowerPresets().setAt(255, 99); // a Dummy entry: not kept in the file
    return set;
}
} // namespace

void TstBackupSet::snapshotKeepsItsName_data()
{
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    // An update backup and a snapshot without a name both come back with an empty label; only a
    // snapshot carries a name.
    QTest::newRow("update backup") << false << QString() << QString();
    QTest::newRow("snapshot without a name") << true << QString() << QString();
    QTest::newRow("named snapshot")
        << true << QString::fromUtf8("Gig ä, Köln") << QString::fromUtf8("Gig ä, Köln");
    // The label comes back with its line break turned into a blank, so it fits on one line.
    QTest::newRow("line break in the name") << true << "two\nlines"
                                            << "two lines";
}

void TstBackupSet::snapshotKeepsItsName()
{
    QFETCH(bool, snapshot);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    TBackupSet set = sampleSet(4);
    if (snapshot)
        set.SetSnapshot(label);
    QString folder;
    // Write hands back the folder it made; the set is then checked twice, once through List's
    // entry and once through a full Read of that folder.
    QVERIFY(set.Write(dir.path(), QDateTime::currentDateTime(), &folder).ok());

    const QList<TBackupSet::Entry> sets = TBackupSet::List(dir.path());
    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets.at(0).snapshot, snapshot);
    QCOMPARE(sets.at(0).label, shown);
    TBackupSet read;
    QVERIFY(read.Read(folder).ok());
    QCOMPARE(read.IsSnapshot(), snapshot);
    QCOMPARE(read.Label(), shown);
    // The organ value given to sampleSet(4) survives the round trip as text.
    QCOMPARE(read.organ().cell(2, 1), QStringLiteral("4"));
}

void TstBackupSet::setsComeBackNewestFirst()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("backups");
    const QDateTime early(QDate(2026, 5, 1), QTime(8, 0));
    const QDateTime late(QDate(2026, 5, 2), QTime(8, 0));
    QString first, second, third;
    // Sets are written late, early, then late again, so List must order by time and not by write
    // order.
    QVERIFY(sampleSet(1).Write(root, late, &first).ok());
    QVERIFY(sampleSet(2).Write(root, early, &second).ok());
    // The same moment again makes a new folder; the first one is kept.
    QVERIFY(sampleSet(3).Write(root, late, &third).ok());
    QVERIFY(third != first);

    const QList<TBackupSet::Entry> sets = TBackupSet::List(root);
    QCOMPARE(sets.size(), 3);
    // Newest first: both late sets lead, the later-written one ahead, and the early set comes last
    // with its time kept exactly.
    QCOMPARE(sets.at(0).folder, third);
    QCOMPARE(sets.at(1).folder, first);
    QCOMPARE(sets.at(2).folder, second);
    QCOMPARE(sets.at(2).taken, early);

    // Values in list order: the third folder holds sampleSet(3), the first sampleSet(1), the
    // second sampleSet(2).
    const QList<int> expected{3, 1, 2};
    for (int i = 0; i < sets.size(); ++i) {
        TBackupSet read;
        QVERIFY(read.Read(sets.at(i).folder).ok());
        QCOMPARE(read.organ().OrganValueOf(430), expected.at(i));
        QCOMPARE(read.organ().OrganValueOf(431), -5);
        QCOMPARE(read.upperPresets().at(3), expected.at(i));
        QCOMPARE(read.lowerPresets().at(253), -expected.at(i));
        // Slot 255 was set to 99 but is not written, so it reads back as 0 and the set holds no
        // dummy entries.
        QCOMPARE(read.lowerPresets().at(255), 0);
        QVERIFY(!read.HoldsDummyEntries());
        // sampleSet fills no rotary table, so it reads back with no rows.
        QCOMPARE(read.rotary().rowCount(), 0);
    }
}

void TstBackupSet::incompleteSetsAreNotOffered()
{
    QTemporaryDir dir;
    QString folder;
    QVERIFY(sampleSet(1).Write(dir.path(), QDateTime::currentDateTime(), &folder).ok());
    // A set that lost a file, a write cut short, and a folder of another kind.
    QString broken;
    // This set is given a later time, so it would head the list if List offered it despite its
    // missing file.
    QVERIFY(sampleSet(2).Write(dir.path(), QDateTime(QDate(2030, 1, 1), QTime()), &broken).ok());
    QVERIFY(QFile::remove(QDir(broken).filePath("zr5_lower_presets.csv")));
    // A dot-led folder ending in .partial and a folder whose name only resembles a backup must
    // both be passed over.
    QVERIFY(QDir(dir.path()).mkpath(".zr5_backup_20300101-000000-000.partial"));
    QVERIFY(QDir(dir.path()).mkpath("zr5_backup_of_mine"));

    const QList<TBackupSet::Entry> sets = TBackupSet::List(dir.path());
    // Only the intact set is listed.
    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets.at(0).folder, folder);
    TBackupSet read;
    // Read refuses the folder with a missing table as well, not just List.
    QVERIFY(!read.Read(broken).ok());
    // A root that does not exist yields an empty list rather than a failure.
    QVERIFY(TBackupSet::List(dir.filePath("none")).isEmpty());
}

void TstBackupSet::valueMissingInAFileIsRefused()
{
    QTemporaryDir dir;
    QString folder;
    QVERIFY(sampleSet(1).Write(dir.path(), QDateTime::currentDateTime(), &folder).ok());
    QFile organ(QDir(folder).filePath("zr5_organ_defaults.csv"));
    QVERIFY(organ.open(QIODevice::WriteOnly | QIODevice::Truncate));
    organ.write("Nr,Name,Value\r\n430,Vibrato,\r\n");
    organ.close();

    // The target starts from sampleSet(7); a refused read must leave setting 430 at 7.
    TBackupSet read = sampleSet(7);
    const TFileResult result = read.Read(folder);
    QVERIFY(!result.ok());
    QVERIFY2(result.message().endsWith("zr5_organ_defaults.csv, line 2: no value"),
             qPrintable(result.message()));
    // What was there stays.
    QCOMPARE(read.organ().OrganValueOf(430), 7);
}

// A set is written onto the board as it stands: a table row that names no
// setting of its page (a command, the boot loader, 0, another page's number)
// refuses the whole set, before anything could be sent.
void TstBackupSet::numberThatIsNoSettingIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("rows");
    // %1: the file's path; empty: the set is read.
    QTest::addColumn<QString>("message");
    const QString one = QStringLiteral("1 row of the set names no setting of its page, the first "
                                       "%1, line 3: parameter ");
    QTest::newRow("system reset") << "zr5_organ_defaults.csv" << QByteArray("9999,Reset,0")
                                  << one + "9999 (Organ settings are 1 to 599)";
    QTest::newRow("parameter 0") << "zr5_organ_defaults.csv" << QByteArray("0,Zero,5")
                                 << one + "0 (Organ settings are 1 to 599)";
    QTest::newRow("negative") << "zr5_organ_defaults.csv" << QByteArray("-3,Minus,5")
                              << one + "-3 (Organ settings are 1 to 599)";
    QTest::newRow("another page's number") << "zr5_organ_defaults.csv" << QByteArray("600,Horn,5")
                                           << one + "600 (Organ settings are 1 to 599)";
    QTest::newRow("reload in the rotary") << "zr5_rotary_defaults.csv" << QByteArray("9998,X,0")
                                          << one + "9998 (Rotary settings are 600 to 899)";
    QTest::newRow("boot loader in the MIDI CC")
        << "zr5_midi_cc_defaults.csv" << QByteArray("9980,X,0")
        << one + "9980 (MIDI CC settings are 3000 to 3127)";
    QTest::newRow("several, the first named")
        << "zr5_organ_defaults.csv" << QByteArray("9996,A,0\r\n431,B,1\r\n9999,C,0\r\n0,D,0")
        << QStringLiteral("3 rows of the set name no setting of their page, the first %1, "
                          "line 3: parameter 9996 (Organ settings are 1 to 599)");
    // Settings 1 and 599 are the organ page's own bounds and are accepted.
    QTest::newRow("the page's own bounds")
        << "zr5_organ_defaults.csv" << QByteArray("1,First,0\r\n599,Last,0") << QString();
    QTest::newRow("the MIDI CC slots")
        << "zr5_midi_cc_defaults.csv" << QByteArray("3127,Last,0") << QString();
    // A row with no number is accepted rather than refused.
    QTest::newRow("a row without a number is never sent")
        << "zr5_rotary_defaults.csv" << QByteArray("reset,Reset,0") << QString();
}

void TstBackupSet::numberThatIsNoSettingIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, rows);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString folder;
    QVERIFY(sampleSet(1).Write(dir.path(), QDateTime::currentDateTime(), &folder).ok());
    const QByteArray first = file.startsWith("zr5_midi") ? "3000,CC0,0" : "600,Slow,48";
    QFile table(QDir(folder).filePath(file));
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write("Nr,Name,Value\r\n" +
                (file.startsWith("zr5_organ") ? QByteArray("430,Vibrato,1") : first) + "\r\n" +
                rows + "\r\n");
    table.close();

    TBackupSet read = sampleSet(7);
    const TFileResult result = read.Read(folder);
    if (message.isEmpty()) {
        QVERIFY2(result.ok(), qPrintable(result.message()));
        return;
    }
    QVERIFY(!result.ok());
    // The expected message is the template filled with the table's path, followed by a fixed
    // suffix.
    QCOMPARE(result.message(), message.arg(QDir(folder).filePath(file)) +
                                   QStringLiteral("; nothing of the set is used"));
    // What was there stays.
    QCOMPARE(read.organ().OrganValueOf(430), 7);
}

void TstBackupSet::readValueTakesOnlyAnAnswerToTheQuery_data()
{
    // The board's answers to the first and the second query of parameter 430
    // (each 5 ms after it), and how long the window's events take meanwhile.
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("eventsMs");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("read");
    // Each answer ends in CR. value is the result expected and read says whether one is expected
    // at all.
    QTest::newRow("plain") << QByteArray("430=12\r") << QByteArray() << 1 << 12 << true;
    QTest::newRow("with a comment")
        << QByteArray("430=-3 [Vibrato]\r") << QByteArray() << 1 << -3 << true;
    QTest::newRow("led by a line feed")
        << QByteArray("\n430=7\r") << QByteArray() << 1 << 7 << true;
    // An answer that came while the events ran counts however long they took.
    QTest::newRow("events longer than the reply wait")
        << QByteArray("430=12\r") << QByteArray() << 600 << 12 << true;
    // The first question gets no answer and the second gets 5, so two questions go out.
    QTest::newRow("asked again after silence")
        << QByteArray() << QByteArray("430=5\r") << 1 << 5 << true;
    QTest::newRow("silent") << QByteArray() << QByteArray() << 1 << 0 << false;
    // An answer for 431 never counts as the value of 430, however often it comes.
    QTest::newRow("answer to another query")
        << QByteArray("431=12\r") << QByteArray("431=12\r") << 1 << 0 << false;
    QTest::newRow("no number") << QByteArray("430=x\r") << QByteArray("430=\r") << 1 << 0 << false;
    // Without its CR the line is never complete, so it is not taken.
    QTest::newRow("line without its CR")
        << QByteArray("430=12") << QByteArray("430=12") << 1 << 0 << false;
}

// Also: the window's events run once per value, while its first question is
// on the wire, not between an answer and the next question.
void TstBackupSet::readValueTakesOnlyAnAnswerToTheQuery()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, eventsMs);
    QFETCH(int, value);
    QFETCH(bool, read);
    auto device = std::make_shared<ScriptedDevice>();
    TestLink t(std::make_shared<ScriptedBackend>(device));
    QVERIFY(t.open());
    int queries = 0;
    // Every write ending in "?\r" counts as a question. The first question is answered with first
    // and every later one with second, 5 ms after the clock's present time. An empty answer
    // schedules nothing, so the device stays silent.
    device->onWrite = [&](const QByteArray& bytes) {
        if (!bytes.endsWith("?\r"))
            return;
        const QByteArray answer = ++queries == 1 ? first : second;
        if (!answer.isEmpty())
            device->schedule(answer, t.clock.nowMs() + 5);
    };
    // The questions out at each event pass.
    QList<int> asked;
    // Records how many questions are out whenever the host's event hook runs, then moves the fake
    // clock on by eventsMs, which may be longer than the reply wait.
    t.host.onFlash = [&] {
        asked << queries;
        t.clock.advance(eventsMs);
    };
    const std::optional<int> got = TBackupTransfer(*t.com, t.host).ReadValue(430);
    QCOMPARE(got.has_value(), read);
    if (read)
        QCOMPARE(*got, value);
    // An answer taken from the first question means one question. Any failure, even when the
    // device stays silent throughout, means the value was asked a second time.
    QCOMPARE(queries, second.isEmpty() && read ? 1 : 2);
    // The hook ran exactly once, with only the first question out.
    QCOMPARE(asked, QList<int>{1});
}

// A hand-edited page row with a board command in it: the backup neither
// asks the board for it nor keeps it, so that the set reads back.
void TstBackupSet::foreignPageRowIsLeftOutOfTheBackup()
{
    auto device = std::make_shared<ScriptedDevice>();
    TestLink t(std::make_shared<ScriptedBackend>(device));
    QVERIFY(t.open());
    QList<QByteArray> asked;
    // Every question is answered with its own number and the value 1 after 1 ms; chopped(2) strips
    // the "?\r".
    device->onWrite = [&](const QByteArray& bytes) {
        if (!bytes.endsWith("?\r"))
            return;
        const QByteArray number = bytes.chopped(2);
        asked << number;
        device->schedule(number + "=1\r", t.clock.nowMs() + 1);
    };
    // Each event pass moves the clock on by 2 ms, past the 1 ms reply delay.
    t.host.onFlash = [&] { t.clock.advance(2); };
    TPageModel layout;
    // The organ layout holds 9999 between two real settings, as a hand-edited table might.
    QVERIFY(TPageTableFile::fillFromLines(
                {"Nr,Name,Value", "430,Vibrato,5", "9999,Reset,0", "431,Chorus,6"}, layout.organ(),
                "fixture")
                .ok());
    // The other two pages get one-row tables. The check below looks only at the first two
    // questions asked.
    layout.rotary() = TPageTable(1, 3);
    layout.midiCC() = TPageTable(1, 3);

    TBackupSet set;
    const TBackupTransfer::Result read = TBackupTransfer(*t.com, t.host).ReadBoard(layout, set);
    QCOMPARE(read.outcome, TBackupTransfer::Outcome::Complete);
    QCOMPARE(asked.mid(0, 2), (QList<QByteArray>{"430", "431"}));
    QVERIFY(!asked.contains("9999"));
    QTemporaryDir dir;
    QString folder;
    QVERIFY(set.Write(dir.path(), QDateTime::currentDateTime(), &folder).ok());
    TBackupSet back;
    const TFileResult result = back.Read(folder);
    QVERIFY2(result.ok(), qPrintable(result.message()));
    // Only rows 430 and 431 are kept, so the written set passes the strict read.
    QCOMPARE(back.organ().dataRowCount(), 2);
    // The kept value is the device's answer, 1, not the layout's 6.
    QCOMPARE(back.organ().OrganValueOf(431), 1);
}

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TstBackupSet)
#include "tst_backupset.moc"

#include "TBackupSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Backup sets on disk: whole sets only, never one over another, newest first.
class TstBackupSet : public QObject
{
    Q_OBJECT

private slots:
    void setsComeBackNewestFirst();
    void incompleteSetsAreNotOffered();
    void valueMissingInAFileIsRefused();
};

namespace {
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

void TstBackupSet::setsComeBackNewestFirst()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("backups");
    const QDateTime early(QDate(2026, 5, 1), QTime(8, 0));
    const QDateTime late(QDate(2026, 5, 2), QTime(8, 0));
    QString first, second, third;
    QVERIFY(sampleSet(1).Write(root, late, &first).ok());
    QVERIFY(sampleSet(2).Write(root, early, &second).ok());
    // The same moment again makes a new folder; the first one is kept.
    QVERIFY(sampleSet(3).Write(root, late, &third).ok());
    QVERIFY(third != first);

    const QList<TBackupSet::Entry> sets = TBackupSet::List(root);
    QCOMPARE(sets.size(), 3);
    QCOMPARE(sets.at(0).folder, third);
    QCOMPARE(sets.at(1).folder, first);
    QCOMPARE(sets.at(2).folder, second);
    QCOMPARE(sets.at(2).taken, early);

    const QList<int> expected{3, 1, 2};
    for (int i = 0; i < sets.size(); ++i) {
        TBackupSet read;
        QVERIFY(read.Read(sets.at(i).folder).ok());
        QCOMPARE(read.organ().OrganValueOf(430), expected.at(i));
        QCOMPARE(read.organ().OrganValueOf(431), -5);
        QCOMPARE(read.upperPresets().at(3), expected.at(i));
        QCOMPARE(read.lowerPresets().at(253), -expected.at(i));
        QCOMPARE(read.lowerPresets().at(255), 0);
        QVERIFY(!read.HoldsDummyEntries());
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
    QVERIFY(sampleSet(2).Write(dir.path(), QDateTime(QDate(2030, 1, 1), QTime()), &broken).ok());
    QVERIFY(QFile::remove(QDir(broken).filePath("zr5_lower_presets.csv")));
    QVERIFY(QDir(dir.path()).mkpath(".zr5_backup_20300101-000000-000.partial"));
    QVERIFY(QDir(dir.path()).mkpath("zr5_backup_of_mine"));

    const QList<TBackupSet::Entry> sets = TBackupSet::List(dir.path());
    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets.at(0).folder, folder);
    TBackupSet read;
    QVERIFY(!read.Read(broken).ok());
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

    TBackupSet read = sampleSet(7);
    const TFileResult result = read.Read(folder);
    QVERIFY(!result.ok());
    QVERIFY2(result.message().endsWith("zr5_organ_defaults.csv, line 2: no value"),
             qPrintable(result.message()));
    // What was there stays.
    QCOMPARE(read.organ().OrganValueOf(430), 7);
}

QTEST_GUILESS_MAIN(TstBackupSet)
#include "tst_backupset.moc"

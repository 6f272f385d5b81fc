#include "TAvrdudeProgress.h"

#include <QTest>

namespace {
QByteArray Hashes(int n)
{
    return QByteArray(n, '#');
}

// A bar redrawn on a terminal: n hashes of 50 and the percent.
QByteArray TtyBar(const char* word, int hashes, int percent)
{
    return QByteArray("\r") + word + " | " + Hashes(hashes) + QByteArray(50 - hashes, ' ') + " | " +
           QByteArray::number(percent) + "% 0.01 s ";
}

QString Text(const TAvrdudeProgress::Step& step)
{
    return QStringLiteral("%1|%2|%3").arg(step.label).arg(step.percent).arg(step.bytes);
}

// What avrdude 7.1 writes into a pipe for one memory, recorded from a real run.
const QByteArray kFlashWrite = "avrdude: writing 3000 bytes flash ...\n\nWriting | " + Hashes(50) +
                               " | 100% 0.02s\n\navrdude: 3000 bytes of flash written\n";
} // namespace

class TestAvrdudeProgress : public QObject
{
    Q_OBJECT

private slots:
    void readsTheBars_data();
    void readsTheBars();
};

void TestAvrdudeProgress::readsTheBars_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    // Per chunk, the last step it completed ("" for none).
    QTest::addColumn<QStringList>("last");
    // Bars begun over the whole output.
    QTest::addColumn<int>("bars");

    QTest::newRow("pipe, hashes as they come")
        << QList<QByteArray>{"avrdude: writing 3000 bytes flash ...\n\nWriting | ", Hashes(5),
                             Hashes(20), Hashes(25) + " | 100% 0.02s\n\n"}
        << QStringList{"Writing flash|0|3000", "Writing flash|10|3000", "Writing flash|50|3000",
                       "Writing flash|100|3000"}
        << 1;
    QTest::newRow("pipe, lines cut anywhere")
        << QList<QByteArray>{"avrdude: writ", "ing 120 bytes eeprom ...\n\nWri", "ting | ##",
                             "# | 10", "0% 0.01s\n"}
        << QStringList{"", "", "Writing eeprom|4|120", "Writing eeprom|6|120",
                       "Writing eeprom|100|120"}
        << 1;
    QTest::newRow("verify reads the memory just written")
        << QList<QByteArray>{kFlashWrite +
                             "avrdude: verifying flash memory against zr5.hex\n\nReading | " +
                             Hashes(25)}
        << QStringList{"Reading flash|50|3000"} << 2;
    QTest::newRow("terminal, bar redrawn after CR")
        << QList<QByteArray>{"avrdude: writing 3000 bytes flash ...\n\n" + TtyBar("Writing", 0, 0) +
                                 TtyBar("Writing", 4, 8),
                             TtyBar("Writing", 8, 16), TtyBar("Writing", 50, 100) + "\n\n"}
        << QStringList{"Writing flash|8|3000", "Writing flash|16|3000", "Writing flash|100|3000"}
        << 1;
    QTest::newRow("older tool names the size after the memory")
        << QList<QByteArray>{"avrdude: writing flash (3000 bytes):\n\nWriting | " + Hashes(50) +
                             " | 100% 0.52s\n"}
        << QStringList{"Writing flash|100|3000"} << 1;
    QTest::newRow("bar without a memory named")
        << QList<QByteArray>{"\nReading | " + Hashes(10)} << QStringList{"Reading|20|0"} << 1;
    QTest::newRow("no bar")
        << QList<QByteArray>{"avrdude: device signature = 0x1e960a (probably m644p)\n",
                             "avrdude: 3000 bytes of flash written | 100%\n"}
        << QStringList{"", ""} << 0;
}

// Progress is read from the bars however the output is cut, on a terminal
// or into a pipe; a bar counts in the bytes of the memory its header named.
void TestAvrdudeProgress::readsTheBars()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, last);
    QFETCH(int, bars);
    TAvrdudeProgress progress;
    int begun = 0;
    int previous = -1;
    for (int i = 0; i < chunks.size(); ++i) {
        const QList<TAvrdudeProgress::Step> steps = progress.Feed(chunks.at(i));
        QCOMPARE(steps.isEmpty() ? QString() : Text(steps.last()), last.at(i));
        for (const TAvrdudeProgress::Step& step : steps) {
            if (step.started) {
                ++begun;
                previous = -1;
            }
            // A bar only goes forward.
            QVERIFY(step.percent > previous);
            previous = step.percent;
        }
    }
    QCOMPARE(begun, bars);
}

QTEST_GUILESS_MAIN(TestAvrdudeProgress)
#include "tst_avrdudeprogress.moc"

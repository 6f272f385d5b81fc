/*
 * Checks that one preset of a TPresetTable survives the trip to clipboard text and back.
 * copyThenPaste fills preset 3 with 10 + entry, turns it into text with TPresetClip::text, parses
 * the text, and asks entriesFor which entries land on the target side. A same-side paste keeps
 * every entry before the dummies, while a cross-side paste keeps only the nine drawbars. refused
 * feeds malformed texts and expects parse to return no entries and an error holding a given
 * phrase.
 */
#include "TPresetClip.h"

#include <QTest>

using Side = TPresetTable::Side;
using Entries = TPresetClip::Entries;

// One preset as clipboard text and back, within and across the two sides.
class TstPagesPresetClip : public QObject
{
    Q_OBJECT

private slots:
    void copyThenPaste_data();
    void copyThenPaste();
    void refused_data();
    void refused();
};

void TstPagesPresetClip::copyThenPaste_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<Entries>("expected"); // entries taken from preset 3 (entry e holds 10 + e)

    // Upper keeps entries 0 to 10 and lower keeps 0 to 13, the entries before each side's dummies.
    // A cross-side paste keeps only drawbars 0 to 8, the names both sides have.
    Entries upper;
    for (int e = 0; e <= 10; ++e)
        upper.insert(e, 10 + e);
    Entries lower;
    for (int e = 0; e <= 13; ++e)
        lower.insert(e, 10 + e);
    Entries drawbars;
    for (int e = 0; e < 9; ++e)
        drawbars.insert(e, 10 + e);
    QTest::newRow("upper to upper") << int(Side::Upper) << int(Side::Upper) << upper;
    QTest::newRow("lower to lower") << int(Side::Lower) << int(Side::Lower) << lower;
    QTest::newRow("upper to lower") << int(Side::Upper) << int(Side::Lower) << drawbars;
    QTest::newRow("lower to upper") << int(Side::Lower) << int(Side::Upper) << drawbars;
}

void TstPagesPresetClip::copyThenPaste()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(Entries, expected);
    // The table's side is the side of the copy, so parse must report it back in clip.side.
    TPresetTable table{Side(from)};
    for (int e = 0; e < TPresetTable::entriesPerPreset; ++e)
        table.setEntry(3, e, 10 + e);
    // Entry 0 of preset 4 comes right after preset 3's last entry in flat order, so a copy that
    // ran one entry too far would carry 99.
    table.setEntry(4, 0, 99); // a neighbour that must stay out

    const QString text = TPresetClip::text(table, 3);
    // The text names the preset by its own number and ends each line with a bare "\n", not the
    // "\r\n" of the preset file.
    QVERIFY(text.startsWith(QStringLiteral("Preset3_Drawbar0=10\n")));
    const TPresetClip::Parsed clip = TPresetClip::parse(text);

    QVERIFY2(clip.error.isEmpty(), qPrintable(clip.error));
    QCOMPARE(clip.side, std::optional<Side>(Side(from)));
    QCOMPARE(TPresetClip::entriesFor(clip, Side(to)), expected);
}

void TstPagesPresetClip::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // Drawbar0 to Drawbar7 stop one short of the nine drawbars both sides share, so each row that
    // appends to this block supplies the ninth line or spoils it.
    const QString drawbars = QStringLiteral(
        "Preset1_Drawbar0=1\nPreset1_Drawbar1=1\nPreset1_Drawbar2=1\nPreset1_Drawbar3=1\n"
        "Preset1_Drawbar4=1\nPreset1_Drawbar5=1\nPreset1_Drawbar6=1\nPreset1_Drawbar7=1\n");
    QTest::newRow("empty") << ""
                           << "Drawbar0 is missing";
    // Nine registration digits contain no name=value line, so parse must not mistake them for a
    // preset.
    QTest::newRow("registration digits") << "888000000"
                                         << "no preset line";
    QTest::newRow("eight drawbars") << drawbars << "Drawbar8 is missing";
    QTest::newRow("not a number") << drawbars + "Preset1_Drawbar8=x"
                                  << "no whole number";
    // Repeating the eight lines makes Drawbar0 reappear, and that is refused instead of letting
    // the second value win.
    QTest::newRow("two presets") << drawbars + drawbars << "Drawbar0 appears twice";
    QTest::newRow("no such drawbar") << drawbars + "Preset1_Drawbar13=1"
                                     << "no Drawbar13";
    // Drawbar9 exists only on lower presets and VibKnob only on upper ones, so no single side fits
    // this text.
    QTest::newRow("upper and lower")
        << drawbars + "Preset1_Drawbar8=1\nPreset1_Drawbar9=1\nPreset1_VibKnob=1"
        << "mixes";
}

void TstPagesPresetClip::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    const TPresetClip::Parsed clip = TPresetClip::parse(text);
    // A refusal yields no partial entries, even when some lines before the fault were valid.
    QVERIFY(clip.entries.isEmpty());
    QVERIFY2(clip.error.contains(reason), qPrintable(clip.error));
}

QTEST_GUILESS_MAIN(TstPagesPresetClip)
#include "tst_pages_presetclip.moc"

/*
 * Tests TRegistration, which converts the board's 0 to 127 drawbar values to steps 0 to 8 and
 * back, and reads and writes the nine-digit registration text. stepOf and valueOf are checked for
 * clamping and for round trips, and for staying within half a step of each other. parse is fed
 * plain, grouped and padded text as well as faulty text, and format is checked to write plain
 * digits that parse reads back.
 */
#include "TRegistration.h"

#include <QTest>

using Steps = TRegistration::Steps;
Q_DECLARE_METATYPE(TRegistration::Steps)

// Drawbar positions 0 ... 8 against the board's 0 ... 127, and the nine-digit
// registration text.
class TstPagesRegistration : public QObject
{
    Q_OBJECT

private slots:
    void valueToStep_data();
    void valueToStep();
    void stepsSurviveTheBoard();
    void parse_data();
    void parse();
    void formatWritesNineDigits();
};

void TstPagesRegistration::valueToStep_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("step");
    QTest::newRow("in") << 0 << 0;
    QTest::newRow("7 still in") << 7 << 0;
    // Each boundary lies near the midpoint between neighbouring step values (0, 16, ...), so 7
    // still reads as step 0 and 8 as step 1.
    QTest::newRow("8 first step") << 8 << 1;
    QTest::newRow("63 half") << 63 << 4;
    QTest::newRow("64 half") << 64 << 4;
    QTest::newRow("119 last below full") << 119 << 7;
    // Steps 7 and 8 sit at 111 and 127, with 119 as the midpoint, so 119 stays at 7 and 120
    // becomes full.
    QTest::newRow("120 full") << 120 << 8;
    QTest::newRow("127 full") << 127 << 8;
    // Values outside 0 to 127 clamp to the nearest end step instead of failing.
    QTest::newRow("above range") << 300 << 8;
    QTest::newRow("negative") << -5 << 0;
}

void TstPagesRegistration::valueToStep()
{
    QFETCH(int, value);
    QFETCH(int, step);
    QCOMPARE(TRegistration::stepOf(value), step);
}

void TstPagesRegistration::stepsSurviveTheBoard()
{
    // The step values spread evenly over 0 to 127 and round to whole numbers, for example step 3
    // gives 48 and step 5 gives 79.
    const QList<int> expected{0, 16, 32, 48, 64, 79, 95, 111, 127};
    QList<int> values;
    for (int step = 0; step <= TRegistration::kMaxStep; ++step) {
        const int value = TRegistration::valueOf(step);
        values.append(value);
        QCOMPARE(TRegistration::stepOf(value), step);
    }
    QCOMPARE(values, expected);
    // Steps outside 0 to 8 clamp to 127 and 0.
    QCOMPARE(TRegistration::valueOf(9), 127);
    QCOMPARE(TRegistration::valueOf(-1), 0);
    // No raw value lies further from its step's value than half a step.
    for (int value = 0; value <= TRegistration::kMaxValue; ++value)
        QVERIFY2(qAbs(TRegistration::valueOf(TRegistration::stepOf(value)) - value) <= 8,
                 qPrintable(QString::number(value)));
}

void TstPagesRegistration::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("error"); // a word the reason must hold

    QTest::newRow("plain") << "888000000" << Steps{8, 8, 8, 0, 0, 0, 0, 0, 0} << "";
    QTest::newRow("grouped") << "88 8000 000" << Steps{8, 8, 8, 0, 0, 0, 0, 0, 0} << "";
    // Spaces, tabs and newlines are dropped anywhere in the text, so grouped or pasted text reads
    // like the plain form.
    QTest::newRow("pasted with blanks around") << " \t00 8800 000\n"
                                               << Steps{0, 0, 8, 8, 0, 0, 0, 0, 0} << "";
    QTest::newRow("every step") << "012345678" << Steps{0, 1, 2, 3, 4, 5, 6, 7, 8} << "";
    // The error counts the digits found, here 8, so the user can see how many are missing or
    // extra.
    QTest::newRow("too short") << "88 8000 00" << Steps{} << "8 drawbar digits";
    QTest::newRow("too long") << "88 8000 0000" << Steps{} << "10 drawbar digits";
    QTest::newRow("empty") << "" << Steps{} << "0 drawbar digits";
    // The digit 9 is refused because steps end at 8.
    QTest::newRow("digit 9") << "88 8000 009" << Steps{} << "9 is beyond";
    QTest::newRow("letter") << "88 8x00 000" << Steps{} << "\"x\" is not";
    // The sign is refused as a character of its own rather than read as a negative number.
    QTest::newRow("sign") << "-88800000" << Steps{} << "\"-\" is not";
    QTest::newRow("wide digit") << QString::fromUtf8("88 8000 00\xEF\xBC\x90") << Steps{}
                                << "is not";
}

void TstPagesRegistration::parse()
{
    QFETCH(QString, text);
    QFETCH(Steps, steps);
    QFETCH(QString, error);

    const TRegistration::Parsed parsed = TRegistration::parse(text);

    if (error.isEmpty()) {
        // An empty expected error means parse must succeed and report no error.
        QVERIFY2(parsed.steps.has_value(), qPrintable(parsed.error));
        QCOMPARE(*parsed.steps, steps);
        QVERIFY(parsed.error.isEmpty());
    } else {
        // On failure parse returns no steps at all.
        QVERIFY(!parsed.steps.has_value());
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    }
}

void TstPagesRegistration::formatWritesNineDigits()
{
    QCOMPARE(TRegistration::format({8, 8, 8, 0, 0, 0, 0, 0, 0}), QStringLiteral("888000000"));
    QCOMPARE(TRegistration::format({0, 1, 2, 3, 4, 5, 6, 7, 8}), QStringLiteral("012345678"));
    const Steps steps{6, 8, 4, 0, 0, 0, 2, 0, 1};
    // format and parse invert each other for uneven steps too.
    QCOMPARE(*TRegistration::parse(TRegistration::format(steps)).steps, steps);
}

QTEST_GUILESS_MAIN(TstPagesRegistration)
#include "tst_pages_registration.moc"

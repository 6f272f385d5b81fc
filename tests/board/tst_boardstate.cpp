#include "TBoardState.h"
#include "TOperationGuard.h"

#include <QSignalSpy>
#include <QTest>

// The one state the window's boxes follow: the connection's state procedures,
// identification's FPGA verdict and the operation that holds the guard.
class TestBoardState : public QObject
{
    Q_OBJECT

private slots:
    void uploadsNeedABoardAndAValidFpga_data();
    void uploadsNeedABoardAndAValidFpga();
    void everyStateProcedureIsShown();
    void guardShowsItsOperation();
};

void TestBoardState::uploadsNeedABoardAndAValidFpga_data()
{
    // steps: c = shown connected, d = shown disconnected, f = FPGA valid,
    // m = FPGA missing, in order.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("uploads");
    QTest::newRow("at start") << "" << false << false;
    QTest::newRow("connected") << "c" << true << true;
    QTest::newRow("FPGA missing") << "cm" << true << false;
    QTest::newRow("FPGA found again") << "cmf" << true << true;
    QTest::newRow("a valid FPGA without a board") << "f" << false << false;
    QTest::newRow("disconnected") << "cfd" << false << false;
    // The connected state enables the uploads until identification speaks.
    QTest::newRow("reconnected after a missing FPGA") << "cmdc" << true << true;
}

void TestBoardState::uploadsNeedABoardAndAValidFpga()
{
    QFETCH(QString, steps);
    QFETCH(bool, connected);
    QFETCH(bool, uploads);
    TBoardState state;
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'c':
            state.ShowConnected(true);
            break;
        case 'd':
            state.ShowDisconnected(false);
            break;
        case 'f':
            state.SetFpgaUsable(true);
            break;
        case 'm':
            state.SetFpgaUsable(false);
            break;
        }
    }
    QCOMPARE(state.ShownConnected(), connected);
    QCOMPARE(state.UploadsUsable(), uploads);
}

void TestBoardState::everyStateProcedureIsShown()
{
    // The switches are cleared each time a state procedure runs, also when
    // nothing changed; and the buttons follow the link as it was then.
    TBoardState state;
    QSignalSpy changed(&state, &TBoardState::Changed);
    QSignalSpy shown(&state, &TBoardState::Shown);
    state.ShowDisconnected(false);
    state.ShowDisconnected(false);
    state.ShowConnected(false);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(shown.at(2).at(0).toBool(), true);
    QVERIFY(state.ShownConnected());
    QVERIFY(!state.LinkOpen());
}

void TestBoardState::guardShowsItsOperation()
{
    TBoardState state;
    TOperationGuard guard;
    guard.SetState(&state);
    QString refused;
    guard.SetRefusedHandler([&](const QString& name, const QString&) { refused = name; });
    QSignalSpy changed(&state, &TBoardState::Changed);
    {
        const TOperationGuard::Scope update(guard, QStringLiteral("Update FW"));
        QVERIFY(update);
        QVERIFY(state.Busy());
        QCOMPARE(state.Operation(), QStringLiteral("Update FW"));
        // A refused operation leaves the running one shown.
        const TOperationGuard::Scope second(guard, QStringLiteral("Device"));
        QVERIFY(!second);
        QCOMPARE(refused, QStringLiteral("Device"));
        QCOMPARE(state.Operation(), QStringLiteral("Update FW"));
    }
    QVERIFY(!state.Busy());
    QCOMPARE(state.Operation(), QString());
    QCOMPARE(changed.size(), 2);
}

QTEST_GUILESS_MAIN(TestBoardState)
#include "tst_boardstate.moc"

/*
 * Tests the About box and the USB device selection dialog through Qt Test slots. The modal dialogs
 * are opened with exec() or a menu action, and each is answered from a zero-delay single-shot
 * timer, which only fires once the dialog's own event loop is running. The cable test builds a
 * small sysfs-like tree and a dev tree in a temporary folder. It points the dialog at them and
 * changes the device list through a refresh callback, so adding and removing cables can be
 * replayed step by step. Program-level tests get their environment from a helper that hands over
 * the fixture's prompter and sound objects.
 */
#include "FakeUsbTree.h"
#include "RecordingSound.h"
#include "ScriptedPrompter.h"
#include "TAboutBox.h"
#include "TForm1.h"
#include "TMainMenu.h"
#include "TProgram.h"
#include "Tdeviceselectbox.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

class TstAppDialogs : public QObject
{
    Q_OBJECT

private slots:
    void aboutBoxContents();
    void aboutBoxShowsVersionEveryTime();
    void deviceDialogLayout();
    void deviceDialogResult_data();
    void deviceDialogResult();
    void deviceDialogNamesCablesAndFollowsPlugging();

private:
    // Roots the program at the temporary folder. The prompter and sound are pointers to fixture
    // members, so the returned environment must not outlive the test object.
    TAppEnvironment environment(const QTemporaryDir& dir)
    {
        TAppEnvironment env;
        env.appPath = dir.path();
        env.prompter = &m_prompter;
        env.sound = &m_sound;
        return env;
    }

    ScriptedPrompter m_prompter;
    RecordingSound m_sound;
};

void TstAppDialogs::aboutBoxContents()
{
    // Only the first four lines of the comments text and the end of its last line are checked, so
    // text in between may change freely.
    TAboutBox about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About ZR5 Remote"));
    QCOMPARE(about.Version()->objectName(), QStringLiteral("Version"));
    QCOMPARE(about.Version()->text(), QStringLiteral("Version 4.10"));
    QVERIFY(about.Comments()->isReadOnly());
    const QStringList lines = about.Comments()->toPlainText().split('\n');
    // The third expected line keeps its trailing space before the line break, and the second line
    // is empty.
    QCOMPARE(lines.mid(0, 4),
             (QStringList{"Update/Remote Utility for ZR5 Organ Module", "",
                          "Requires ZR5 firmware 3.52 and up for edit mode. FPGA and ",
                          "AVR update also work on older versions."}));
    QVERIFY(lines.last().endsWith("for details on installation and usage."));
    QVERIFY(lines.last().contains("README.md"));
    QCOMPARE(about.OKButton()->objectName(), QStringLiteral("OKButton"));
    QVERIFY(about.OKButton()->isDefault());
}

void TstAppDialogs::aboutBoxShowsVersionEveryTime()
{
    QTemporaryDir dir;
    TProgram program(environment(dir));
    TForm1& form = program.Form1();
    TAboutBox& about = program.AboutBox();

    QStringList shown;
    // Queues the answer before the box opens. The timer is tied to the box, so the lambda runs
    // inside the box's modal loop, records the version label, and clicks OK to end that loop.
    auto answerWithOk = [&] {
        QTimer::singleShot(0, &about, [&] {
            // Records a marker when the box was not visible, so an entry point that never opens
            // the box fails the comparison below instead of passing silently.
            shown << (about.isVisible() ? about.Version()->text() : QString("(not shown)"));
            about.OKButton()->click();
        });
    };

    answerWithOk();
    // The first opening goes through the menu action and the second calls the handler directly, so
    // both paths are covered.
    form.MainMenu1()->HelpAbout1()->trigger();
    QVERIFY(!about.isVisible());

    // Whatever the label said meanwhile, the box shows the version again.
    about.Version()->setText("something else");
    answerWithOk();
    form.HelpAbout1Execute();

    // Both openings show the fixed text even after the label was overwritten, so opening the box
    // must set the version label each time.
    QCOMPARE(shown, (QStringList{"Version 4.10", "Version 4.10"}));
}

void TstAppDialogs::deviceDialogLayout()
{
    Tdeviceselectbox dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select USB Device"));
    // findChild returns the first QLabel it finds, so this check relies on the caption being that
    // label.
    auto* label = dialog.findChild<QLabel*>();
    QVERIFY(label);
    // The double space before the device name is part of the expected caption.
    QCOMPARE(label->text(), QStringLiteral("Select FTDI Cable or  FT232R device:"));

    QTreeWidget* list = dialog.ListView1();
    QCOMPARE(list->objectName(), QStringLiteral("ListView1"));
    // The driver list's three columns, then the cable's USB ids and stable port.
    QCOMPARE(list->columnCount(), 5);
    const QStringList headers{"USB Device", "FTDI Serial", "Description", "USB ID", "Port"};
    // Widths are in pixels and must match column by column with the headers above.
    const QList<int> widths{100, 100, 250, 80, 330};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(list->headerItem()->text(c), headers[c]);
        QCOMPARE(list->columnWidth(c), widths[c]);
    }
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!list->rootIsDecorated());

    QCOMPARE(dialog.OKButton()->text(), QStringLiteral("OK"));
    QVERIFY(dialog.OKButton()->isDefault());
    QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
}

void TstAppDialogs::deviceDialogResult_data()
{
    // Each row gives the device count, the row selected before exec (-1 for none), the action, the
    // expected exec() result and SelectedRow() afterwards.
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("row");

    const int ok = QDialog::Accepted;
    const int cancelled = QDialog::Rejected;
    QTest::newRow("ok, first row") << 2 << 0 << "ok" << ok << 0;
    QTest::newRow("ok, second row") << 2 << 1 << "ok" << ok << 1;
    // OK with nothing selected ends the dialog as Rejected, so a caller never gets an accepted
    // dialog without a device.
    QTest::newRow("ok without a selection") << 2 << -1 << "ok" << cancelled << -1;
    QTest::newRow("ok on an empty list") << 0 << -1 << "ok" << cancelled << -1;
    QTest::newRow("cancel with a selection") << 2 << 1 << "cancel" << cancelled << 1;
    // A double click both selects row 1 and accepts, even though no row was selected beforehand.
    QTest::newRow("double click on a row") << 2 << -1 << "double click row 1" << ok << 1;
    QTest::newRow("escape") << 1 << 0 << "escape" << cancelled << 0;
}

void TstAppDialogs::deviceDialogResult()
{
    QFETCH(int, devices);
    QFETCH(int, selected);
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(int, row);

    Tdeviceselectbox dialog;
    for (int i = 0; i < devices; ++i)
        dialog.AddDevice(QStringLiteral("Device %1").arg(i), QStringLiteral("FT00%1").arg(i),
                         "ZR5 cable");
    dialog.SelectRow(selected);

    // Runs inside the loop that exec() starts, after the dialog is on screen.
    QTimer::singleShot(0, &dialog, [&] {
        if (action == "ok") {
            dialog.OKButton()->click();
        } else if (action == "cancel") {
            dialog.CancelButton()->click();
        } else if (action == "escape") {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            // The cell rectangle is only meaningful once the window is laid out and exposed.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTreeWidget* list = dialog.ListView1();
            const QRect cell = list->visualItemRect(list->topLevelItem(1));
            // A double click as the window system delivers it.
            const QPointF at = cell.center();
            const QPointF global = list->viewport()->mapToGlobal(at);
            // Four events in order: press, release, double click, release. The buttons argument is
            // LeftButton while the button is down and NoButton on each release.
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                      QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                const bool down = type != QEvent::MouseButtonRelease;
                QMouseEvent event(type, at, global, Qt::LeftButton,
                                  down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(list->viewport(), &event);
            }
        }
        // A step that did not end the dialog must not hang the test.
        if (dialog.isVisible())
            dialog.done(-1);
    });
    // The fallback done(-1) matches no expected result, so an action that failed to end the dialog
    // shows up here as a failure rather than a hang.
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.SelectedRow(), row);
}

// The dialog reads cable details from the sys root and stable names from the dev root. The refresh
// callback rebuilds the rows from listed, which stands in for what the device layer reports, and
// counts how often the dialog asks for it.
void TstAppDialogs::deviceDialogNamesCablesAndFollowsPlugging()
{
    QTemporaryDir tmp;
    const QString sys = tmp.filePath("sys"), dev = tmp.filePath("dev");
    // Creates the tty entry for the cable whose serial number is listed below.
    QVERIFY(MakeUsbTty(sys, "ttyUSB0", "1-4", "0403", "6001", "A50285BI", "FT232R USB UART"));
    QDir().mkpath(dev + "/serial/by-id");
    const QString byId = dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    // The relative target resolves from dev/serial/by-id up to dev/ttyUSB0, as a stable name link
    // does.
    QVERIFY(QFile::link("../../ttyUSB0", byId));

    Tdeviceselectbox dialog;
    dialog.SetCableRoots(sys, dev);
    QStringList listed{"A50285BI"};
    int refreshes = 0;
    const auto fill = [&] {
        dialog.ClearDevices();
        for (int i = 0; i < listed.size(); ++i)
            dialog.AddDevice(QStringLiteral("Device %1").arg(i), listed[i], "FT232R USB UART");
    };
    dialog.SetRefresh([&] {
        ++refreshes;
        fill();
    });
    fill();
    dialog.SelectRow(0);
    QTreeWidgetItem* row = dialog.ListView1()->topLevelItem(0);
    // Column 3 joins the two USB ids with a colon. Column 4 shows the stable by-id link rather
    // than the tty node.
    QCOMPARE(row->text(3), QStringLiteral("0403:6001"));
    QCOMPARE(row->text(4), byId);

    // Nothing plugged: the list stays as it is.
    dialog.CheckCables();
    // CheckCables refreshes only when the set of cables has changed, so an unchanged tree leaves
    // the rows and selection alone.
    QCOMPARE(refreshes, 0);

    // A second cable, without a serial number or stable name, listed first
    // by the device layer: the chosen cable stays chosen.
    QVERIFY(MakeUsbTty(sys, "ttyUSB1", "1-5", "0403", "6015", QByteArray(), QByteArray()));
    // The cable without a serial number is listed by its tty name.
    listed = QStringList{"ttyUSB1", "A50285BI"};
    dialog.CheckCables();
    QCOMPARE(refreshes, 1);
    QCOMPARE(dialog.ListView1()->topLevelItemCount(), 2);
    // Without a by-id link, the port falls back to the tty node under the dev root.
    QCOMPARE(dialog.ListView1()->topLevelItem(0)->text(4), dev + "/ttyUSB1");
    // The selection follows cable A50285BI from row 0 to row 1, rather than staying on a row
    // index.
    QCOMPARE(dialog.SelectedRow(), 1);

    // The chosen cable pulled: the first row is offered.
    QVERIFY(QDir(sys + "/class/tty/ttyUSB0").removeRecursively());
    listed = QStringList{"ttyUSB1"};
    dialog.CheckCables();
    QCOMPARE(refreshes, 2);
    // Once the chosen cable is gone there is nothing to follow, so the selection moves to the
    // first row.
    QCOMPARE(dialog.SelectedRow(), 0);
}

// QTEST_MAIN creates the application object the widgets need and runs each slot in turn.
QTEST_MAIN(TstAppDialogs)
#include "tst_app_dialogs.moc"

/*
 * Checks which windows the buttons and menu items open, what becomes of a window's state when it
 * is opened again or closed, when the program ends, and what two message boxes show. For each test
 * init() builds a fresh Navigator with the title window on screen. The tests work the windows' own
 * controls, then ask navigator->window() what is open and read captions, positions and the field's
 * clock to tell a kept window from a new one.
 */
#include "gamefixture.h"

#include "desktop/bell.h"
#include "stages.h"

#include <QSignalSpy>
#include <QTest>

using namespace GameFixture;

class tst_Navigation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyControlOpensWhatTheNavigationTableSays_data();
    void everyControlOpensWhatTheNavigationTableSays();
    void openingAnOpenWindowOnlyBringsItToTheFront();
    void closingDiscardsAllStateAndReopeningStartsAfresh();
    void closingTheTitleWindowKeepsTheProgramRunningUntilTheLastWindow();
    void versionBoxShowsTheVersionAndItsCaption();
    void practiceMenuStageOneBeepsAndWarnsAndChangesNothing();
    // Last: once the program has been told to end, no event loop runs again.
    void endProgramClosesEveryWindowAtOnce();

private:
    Navigator *navigator = nullptr;
    // Set anew by init() for each test. A test that closes this window looks it up through the
    // navigator afterwards, or leaves it alone, since a closed window may be deleted.
    FormWindow *title = nullptr;
};

void tst_Navigation::init()
{
    navigator = new Navigator;
    title = navigator->openWindow(FormId::Form1);
    QVERIFY(QTest::qWaitForWindowExposed(title));
}

void tst_Navigation::cleanup()
{
    delete navigator;
    navigator = nullptr;
}

// A control is named by its object name, whether button or menu item. Similar captions need not
// lead to the same place: Command2 opens Form7, while Menu_stage2 opens Form3.
void tst_Navigation::everyControlOpensWhatTheNavigationTableSays_data()
{
    QTest::addColumn<FormId>("from");
    QTest::addColumn<QString>("control");
    QTest::addColumn<FormId>("opens");
    QTest::newRow("練習") << FormId::Form1 << "Command1" << FormId::Form2;
    QTest::newRow("Stage 2 button opens the fleet") << FormId::Form1 << "Command2" << FormId::Form7;
    QTest::newRow("Stage 3 button") << FormId::Form1 << "Command6" << FormId::Form3;
    QTest::newRow("カゲブウシンの術を暴け") << FormId::Form1 << "Command3" << FormId::Form4;
    QTest::newRow("高速移動を捕らえろ") << FormId::Form1 << "Command4" << FormId::Form5;
    QTest::newRow("高速移動を捕らえろ ２") << FormId::Form1 << "Command5" << FormId::Form6;
    QTest::newRow("ブラインド状態で破壊せよ") << FormId::Form1 << "Command7" << FormId::Form10;
    QTest::newRow("menu Stage 1") << FormId::Form1 << "Menu_stage1" << FormId::Form2;
    QTest::newRow("menu Stage 2 opens the power stage")
            << FormId::Form1 << "Menu_stage2" << FormId::Form3;
    QTest::newRow("menu Stage 3") << FormId::Form1 << "Menu_stage3" << FormId::Form3;
    QTest::newRow("practice menu Stage 2") << FormId::Form2 << "Menu_stage2" << FormId::Form3;
    QTest::newRow("タイトルへ") << FormId::Form3 << "Menu_taitol" << FormId::Form1;
}

void tst_Navigation::everyControlOpensWhatTheNavigationTableSays()
{
    QFETCH(FormId, from);
    QFETCH(QString, control);
    QFETCH(FormId, opens);

    FormWindow *source = navigator->openWindow(from);
    QVERIFY(source);
    // init() has already opened the title, so for the row that leads back to it the title must be
    // closed first; otherwise the checks below would pass even if the control did nothing. Gone
    // and merely hidden both count as closed.
    if (from != FormId::Form1 && opens == FormId::Form1) {
        title->close();
        settle();
        QVERIFY(!navigator->window(FormId::Form1)
                || !navigator->window(FormId::Form1)->isVisible());
    }
    // The target must not exist beforehand, or finding it later would prove nothing. Form1 is left
    // out because the block above deals with it and accepts a hidden window.
    if (from != opens && opens != FormId::Form1)
        QVERIFY(!navigator->window(opens));

    // Buttons are tried first, then menu items. A menu item is triggered directly, without opening
    // its menu, and a misspelt name in the table ends in the failure below rather than passing
    // unnoticed.
    if (auto *button = source->findChild<QPushButton *>(control))
        QTest::mouseClick(button, Qt::LeftButton);
    else if (QAction *item = menuItem(source, control.toLatin1().constData()))
        item->trigger();
    else
        QFAIL("no such control");

    FormWindow *opened = navigator->window(opens);
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QCOMPARE(opened->objectName(), text(Navigator::definition(opens)->name));
    // The window that asked stays open.
    QVERIFY(source->isVisible());
}

void tst_Navigation::openingAnOpenWindowOnlyBringsItToTheFront()
{
    QTest::mouseClick(button(title, "Command1"), Qt::LeftButton);
    FormWindow *practice = navigator->window(FormId::Form2);
    QVERIFY(practice);
    // Two steps of 100 take Picture1 from 4080 to 4280. This marks the window, since a newly built
    // one would stand at 4080 again when checked below.
    QTest::mouseClick(button(practice, "Command2"), Qt::LeftButton);
    QTest::mouseClick(button(practice, "Command2"), Qt::LeftButton);
    title->activateWindow();

    QTest::mouseClick(button(title, "Command1"), Qt::LeftButton);
    QCOMPARE(navigator->window(FormId::Form2), practice);
    QCOMPARE(left(practice, "Picture1"), 4280.0f);
    QVERIFY(title->isVisible());
}

void tst_Navigation::closingDiscardsAllStateAndReopeningStartsAfresh()
{
    FormWindow *practice = navigator->openWindow(FormId::Form2);
    QTest::mouseClick(button(practice, "Command1"), Qt::LeftButton);
    StageWindow &stage = practice->stage();
    // Puts the live target in the shot's path, so that the shot fired next scores and the counts
    // leave their opening values.
    stage.setLeft(stage.liveTarget(), 3000);
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    QCOMPARE(caption(practice, "Label3"), std::string("1"));
    QCOMPARE(caption(practice, "Label5"), std::string("20"));

    // A QPointer turns null when its object is destroyed. The window is still read right after
    // close(), so the deletion has to come later, from the events QTRY_VERIFY processes while it
    // waits.
    QPointer<FormWindow> old = practice;
    practice->close();
    QVERIFY(!practice->fieldDisplay().isClockActive());
    QTRY_VERIFY(!old);

    FormWindow *again = navigator->openWindow(FormId::Form2);
    QVERIFY(again);
    // The opening caption ends in a blank, unlike the "1" written after a hit, so the comparison
    // must keep it.
    QCOMPARE(caption(again, "Label3"), std::string("0 "));
    QCOMPARE(caption(again, "Label5"), std::string("0"));
    // Each picture box must be back at its place in the layout. This is compared without a
    // settle() after reopening, because ticks make ships drift away from those places.
    for (const Element &e : Stages::form2.layout) {
        if (e.kind != ElementKind::PictureBox)
            continue;
        const Sprite box = again->stage().sprite(again->stage().indexOf(e.name));
        QCOMPARE(box.left, e.left);
        QCOMPARE(box.top, e.top);
    }
    QVERIFY(again->fieldDisplay().isClockActive());
}

void tst_Navigation::closingTheTitleWindowKeepsTheProgramRunningUntilTheLastWindow()
{
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    FormWindow *practice = navigator->openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    title->close();
    settle();
    // Closing one of two windows must not raise the signal; only the practice window's closing
    // may, which brings the count to 1 at the end.
    QCOMPARE(lastClosed.count(), 0);
    QVERIFY(practice->isVisible());
    QVERIFY(practice->fieldDisplay().isClockActive());

    // The program's end belongs to the main loop: run it, and close the last window inside it.
    QTimer::singleShot(0, practice, &QWidget::close);
    // A guard against hanging: if closing the last window doesn't end the loop, this ends it after
    // five seconds with code 1, and the comparison with 0 fails.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(lastClosed.count(), 1);
}

// QTest goes by the order of declaration, so this runs after the two tests whose bodies follow it
// here.
void tst_Navigation::endProgramClosesEveryWindowAtOnce()
{
    FormWindow *practice = navigator->openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    int ticksAfterEnd = 0;
    // A zero timer fires only once exec() is running, so the menu item ends a loop that has really
    // started.
    QTimer::singleShot(0, this, [&] {
        menuItem(title, "Menu_End")->trigger();
        // Connected after the trigger, so ticks from before the end aren't counted.
        connect(practice, &FormWindow::ticked, this, [&] { ++ticksAfterEnd; });
    });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!title->isVisible());
    QVERIFY(!practice->isVisible());
    QVERIFY(!practice->fieldDisplay().isClockActive());
    QTest::qWait(250);
    QCOMPARE(ticksAfterEnd, 0);
}

void tst_Navigation::versionBoxShowsTheVersionAndItsCaption()
{
    BoxSeen seen;
    // Must be set up before the trigger: the box is expected to have been shown and answered by
    // the time trigger() returns, as the check on seen.shown requires.
    answerNextBox(seen);
    menuItem(title, "Menu3_gagagaga")->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("バージョン情報"));
    QVERIFY2(seen.text.startsWith(QStringLiteral("Ver 11.1.5 ")), qPrintable(seen.text));
    // The prefix above is 11 characters long, so more than 12 means at least two further
    // characters follow it.
    QVERIFY(seen.text.size() > 12);
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, 1);
}

void tst_Navigation::practiceMenuStageOneBeepsAndWarnsAndChangesNothing()
{
    FormWindow *practice = navigator->openWindow(FormId::Form2);
    // One step moves Picture1 from 4080 to 4180, so that a window reset or rebuilt by the menu
    // item would show in the position checked at the end.
    QTest::mouseClick(button(practice, "Command2"), Qt::LeftButton);
    QSignalSpy beeps(&Bell::instance(), &Bell::rung);
    BoxSeen seen;
    // Starts at -1 so that a callback that never ran can't be taken for one that counted no beeps.
    // Counting inside the callback, not after trigger(), shows that the beep doesn't wait for the
    // box to be dismissed.
    int beepsWhileOpen = -1;
    answerNextBox(seen, [&] { beepsWhileOpen = int(beeps.count()); });

    menuItem(practice, "Menu_stage1")->trigger();

    QVERIFY(seen.shown);
    QCOMPARE(beepsWhileOpen, 1);
    QCOMPARE(seen.text, QStringLiteral("このステージです！！"));
    QCOMPARE(seen.title, QStringLiteral("警告"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, 1);
    QCOMPARE(navigator->window(FormId::Form2), practice);
    QCOMPARE(left(practice, "Picture1"), 4180.0f);
    QCOMPARE(caption(practice, "Label3"), std::string("0 "));
}

QTEST_MAIN(tst_Navigation)
#include "tst_navigation.moc"

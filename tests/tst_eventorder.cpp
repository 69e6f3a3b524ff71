/*
 * Checks the order in which game windows handle clicks, clock ticks and a shot's flight while the
 * event thread is held up. init opens a practice window and records its launcher's position at
 * each tick; the tests then block the thread, or open a box inside a flight, and look at what the
 * next tick finds. Ships have to stand still meanwhile and then move on by a single tick. On X11
 * the queued clicks come from a second thread, since the event thread is busy.
 */
#include "gamefixture.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace GameFixture;

namespace {

// Blocks the event thread as a long handler would.
void blockFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The loop spins without running the event loop, so posted events, timers and X input stay
    // queued until it ends.
    while (clock.elapsed() < milliseconds) { }
}

// Real X input through the server, from another connection, while the event thread is busy.
void fakeClicks(QPoint global, int count, std::atomic<bool> &done)
{
    Display *display = XOpenDisplay(nullptr);
    if (display) {
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), 0);
        for (int i = 0; i < count; ++i) {
            XTestFakeButtonEvent(display, 1, True, 0);
            XTestFakeButtonEvent(display, 1, False, 0);
        }
        // Waits until the server has handled the fake events, so that done means the clicks were
        // sent and not just buffered here.
        XSync(display, False);
        XCloseDisplay(display);
    }
    // Set even when no display could be opened, because the test loops until it sees this flag.
    done = true;
}

void postClicks(QPushButton *button, int count)
{
    // The same point is needed twice, in the button's own coordinates and in screen coordinates.
    // The posted events belong to the event queue, which deletes them after delivery.
    const QPointF inside(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(inside);
    for (int i = 0; i < count; ++i) {
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonPress, inside, global,
                                                    Qt::LeftButton, Qt::LeftButton,
                                                    Qt::NoModifier));
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonRelease, inside, global,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
}

} // namespace

class tst_EventOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clicksQueuedDuringAFlightAreAllHandledBeforeTheNextTick();
    void ticksThatFellDueWhileBusyMergeIntoOneLateTick();
    void shipsStandStillDuringAFlightAndMoveOnByOneTick();
    void aFlightInOneWindowStopsTheShipsOfAnother();
    void shipsStandStillWhileAHitsBoxIsOpenInsideTheFlight();

private:
    Navigator *navigator = nullptr;
    FormWindow *practice = nullptr;
    // The launcher's left at each tick of the practice window since init; the size doubles as a
    // count of those ticks.
    std::vector<float> launcherAtTick;
};

void tst_EventOrder::init()
{
    navigator = new Navigator;
    practice = navigator->openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    launcherAtTick.clear();
    connect(practice, &FormWindow::ticked, this,
            [this] { launcherAtTick.push_back(left(practice, "Picture1")); });
    settle();
}

void tst_EventOrder::cleanup()
{
    delete navigator;
    navigator = nullptr;
}

void tst_EventOrder::clicksQueuedDuringAFlightAreAllHandledBeforeTheNextTick()
{
    QPushButton *right = button(practice, "Command2");
    constexpr int Clicks = 5;
    std::atomic<bool> sent = false;
    std::thread sender;
    const bool realInput = QGuiApplication::platformName() == QLatin1String("xcb");
    if (realInput) {
        const QPoint target = right->mapToGlobal(right->rect().center());
        // std::thread copies its arguments, so the flag goes in through std::ref to be the one the
        // test watches.
        sender = std::thread(fakeClicks, target, Clicks, std::ref(sent));
    } else {
        postClicks(right, Clicks);
        sent = true;
    }

    // This click is delivered directly, not through the queue, so the shot is fired from within
    // this call while the other clicks are still on their way or waiting.
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    // Hold the thread past the clicks and past at least one tick's due time.
    while (!sent)
        blockFor(10);
    blockFor(300);
    if (sender.joinable())
        sender.join();

    // Taken before the event loop runs again, so this index is that of the first tick after the
    // block. The launcher starts at 4080 and moves 100 a click, so that tick has to find it at
    // 4580, with all five clicks handled.
    const std::size_t ticksBefore = launcherAtTick.size();
    QTRY_VERIFY(launcherAtTick.size() > ticksBefore);
    QCOMPARE(launcherAtTick[ticksBefore], 4080.0f + 100.0f * Clicks);
    QCOMPARE(left(practice, "Picture1"), 4080.0f + 100.0f * Clicks);
}

void tst_EventOrder::ticksThatFellDueWhileBusyMergeIntoOneLateTick()
{
    // At about ten ticks a second, some five fall due in 550 ms. The 60 ms of event handling below
    // is shorter than one period, which leaves room for the late tick but not for a regular one
    // after it.
    blockFor(550);
    const std::size_t before = launcherAtTick.size();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCOMPARE(launcherAtTick.size() - before, std::size_t(1));
    // Then the clock keeps its cadence of about ten ticks a second.
    QTest::qWait(1000);
    // The 1 taken off is the late tick counted above, which leaves the ticks of the one-second
    // wait.
    const std::size_t perSecond = launcherAtTick.size() - before - 1;
    // Missed periods are never made up; a loaded machine may deliver a few fewer.
    QVERIFY2(perSecond >= 5 && perSecond <= 11, qPrintable(QString::number(perSecond)));
}

void tst_EventOrder::shipsStandStillDuringAFlightAndMoveOnByOneTick()
{
    const float before = left(practice, "Picture2");
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    blockFor(350);
    // Nothing moved the ship while the shot flew and the thread was busy.
    QCOMPARE(left(practice, "Picture2"), before);
    // The ship moves 60 to the left each tick. Around three ticks fall due in the 350 ms block, so
    // making them all up would move it by about 180 instead of 60.
    const std::size_t ticks = launcherAtTick.size();
    QTRY_VERIFY(launcherAtTick.size() > ticks);
    QCOMPARE(left(practice, "Picture2"), before - 60.0f);
}

void tst_EventOrder::aFlightInOneWindowStopsTheShipsOfAnother()
{
    FormWindow *fleet = navigator->openWindow(FormId::Form7);
    QVERIFY(QTest::qWaitForWindowExposed(fleet));
    std::vector<float> fleetAtTick;
    connect(fleet, &FormWindow::ticked, this,
            [&] { fleetAtTick.push_back(left(fleet, "Picture2")); });
    // The fleet's clock has to be seen running before the shot, or a ship standing still would
    // prove nothing about the flight.
    QTRY_VERIFY(!fleetAtTick.empty());
    settle();

    const float before = left(fleet, "Picture2");
    const std::size_t ticks = fleetAtTick.size();
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    blockFor(350);
    QCOMPARE(left(fleet, "Picture2"), before);
    // No tick may be recorded either, which rules out a tick that ran without moving the ship.
    QCOMPARE(fleetAtTick.size(), ticks);
    QTRY_VERIFY(fleetAtTick.size() > ticks);
    // One tick's move, not the moves of every tick the flight lasted.
    QCOMPARE(fleetAtTick[ticks], before - 160.0f);
}

void tst_EventOrder::shipsStandStillWhileAHitsBoxIsOpenInsideTheFlight()
{
    FormWindow *shadow = navigator->openWindow(FormId::Form4);
    QVERIFY(QTest::qWaitForWindowExposed(shadow));
    int ticks = 0;
    for (FormWindow *window : {practice, shadow})
        connect(window, &FormWindow::ticked, this, [&ticks] { ++ticks; });
    QTRY_VERIFY(ticks > 0);
    settle();

    // The live ship stands just above the shot, over its test point, so the flight hits at once.
    StageWindow &stage = shadow->stage();
    const Sprite shot = stage.sprite(stage.shot());
    stage.setLeft(stage.liveTarget(), shot.left);
    stage.setTop(stage.liveTarget(), shot.top - 600);
    const float practiceShip = left(practice, "Picture2");
    const float clone = left(shadow, "Picture4");
    // Starts at -1 so that the 0 expected below can come only from the callback having run.
    int ticksWhileOpen = -1;
    BoxSeen seen;
    // The box's own loop runs for longer than a few ticks' due times.
    answerNextBox(seen, [&] {
        const int before = ticks;
        QTest::qWait(350);
        ticksWhileOpen = ticks - before;
    });
    // The click returns only after the flight and its box are over, so the answer to the box has
    // to be set up beforehand.
    button(shadow, "Command3")->click();
    QVERIFY(seen.shown);
    QCOMPARE(ticksWhileOpen, 0);
    QCOMPARE(left(practice, "Picture2"), practiceShip);
    QCOMPARE(left(shadow, "Picture4"), clone);
    // The clocks must start again once the box is answered; a clock stopped for good would also
    // have passed the checks above.
    const int after = ticks;
    QTRY_VERIFY(ticks > after);
}

QTEST_MAIN(tst_EventOrder)
#include "tst_eventorder.moc"

#include "blockfor.h"
#include "eventspy.h"
#include "gamefixture.h"
#include "xtestinput.h"

#include "gameconstants.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace GameFixture;

namespace {

// Real X input through the server, from another connection, while the event thread is busy.
void fakeClicks(QPoint global, int count, std::atomic<bool> &done)
{
    {
        XTestInput input;
        input.moveTo(global);
        for (int i = 0; i < count; ++i)
            input.click();
        input.sync();
    }
    done = true;
}

bool columnIs(const QImage &image, const QRect &column, QRgb colour)
{
    for (int y = column.top(); y <= column.bottom(); ++y) {
        for (int x = column.left(); x <= column.right(); ++x) {
            if (image.pixel(x, y) != colour)
                return false;
        }
    }
    return true;
}

void postClicks(QPushButton *button, int count)
{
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
    void aHitBoxHoldsEveryWindowsClockUntilTheFlightHasEnded();
    void theTrailIsClearedOnScreenBeforeTheShipsMoveOn();
    void aShotQueuedDuringAFlightFliesBeforeTheFirstTrailIsCleared();
    void clicksArrivingWhileOneIsHandledComeBeforeTheDueTick();

private:
    Navigator *navigator = nullptr;
    FormWindow *practice = nullptr;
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
        sender = std::thread(fakeClicks, target, Clicks, std::ref(sent));
    } else {
        postClicks(right, Clicks);
        sent = true;
    }

    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    // Hold the thread past the clicks and past at least one tick's due time.
    while (!sent)
        blockFor(10);
    blockFor(300);
    if (sender.joinable())
        sender.join();

    const std::size_t ticksBefore = launcherAtTick.size();
    QTRY_VERIFY(launcherAtTick.size() > ticksBefore);
    QCOMPARE(launcherAtTick[ticksBefore], 4080.0f + 100.0f * Clicks);
    QCOMPARE(left(practice, "Picture1"), 4080.0f + 100.0f * Clicks);
}

void tst_EventOrder::ticksThatFellDueWhileBusyMergeIntoOneLateTick()
{
    blockFor(550);
    const std::size_t before = launcherAtTick.size();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCOMPARE(launcherAtTick.size() - before, std::size_t(1));
    // Then the clock keeps its cadence of about ten ticks a second.
    QTest::qWait(1000);
    const std::size_t perSecond = launcherAtTick.size() - before - 1;
    // Missed periods are never made up; a loaded machine may deliver a few fewer.
    QVERIFY2(perSecond >= 5 && perSecond <= 11, qPrintable(QString::number(perSecond)));
}

void tst_EventOrder::shipsStandStillDuringAFlightAndMoveOnByOneTick()
{
    const float before = left(practice, "Picture2");
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    blockFor(350);
    const std::size_t ticks = launcherAtTick.size();
    QTRY_VERIFY(launcherAtTick.size() > ticks);
    // One tick's move from where the ship stood before the shot, however long the flight and
    // the block after it took.
    QCOMPARE(left(practice, "Picture2"), before - 60.0f);
}

void tst_EventOrder::aFlightInOneWindowStopsTheShipsOfAnother()
{
    FormWindow *fleet = navigator->openWindow(FormId::Form7);
    QVERIFY(QTest::qWaitForWindowExposed(fleet));
    std::vector<float> fleetAtTick;
    connect(fleet, &FormWindow::ticked, this,
            [&] { fleetAtTick.push_back(left(fleet, "Picture2")); });
    QTRY_VERIFY(!fleetAtTick.empty());
    settle();

    const float before = left(fleet, "Picture2");
    const std::size_t ticks = fleetAtTick.size();
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    blockFor(350);
    QTRY_VERIFY(fleetAtTick.size() > ticks);
    // One tick's move, not the moves of every tick the flight lasted.
    QCOMPARE(fleetAtTick[ticks], before - 160.0f);
}

void tst_EventOrder::aHitBoxHoldsEveryWindowsClockUntilTheFlightHasEnded()
{
    FormWindow *fast = navigator->openWindow(FormId::Form6);
    QVERIFY(QTest::qWaitForWindowExposed(fast));
    int fastTicks = 0;
    connect(fast, &FormWindow::ticked, this, [&] { ++fastTicks; });
    // The plane, its shot and the live ship far left of the field, the ship right over the
    // shot: the flight's first step hits, and nothing of it shows in the window.
    StageWindow &stage = fast->stage();
    stage.setLeft(stage.launcher(), -20000);
    stage.setLeft(stage.shot(), -19900);
    stage.setLeft(stage.liveTarget(), -21000);
    stage.setTop(stage.liveTarget(), 6000);
    settle();
    const float practiceShip = left(practice, "Picture2");
    const std::size_t practiceTicks = launcherAtTick.size();
    const int fastTicksBefore = fastTicks;

    // The box stays open until both clocks have fallen due and the practice clock has had
    // time for a few ticks; then the clocks stop, so that only a held tick can still come.
    int ticksInBox = -1;
    int quietLooks = 0;
    QElapsedTimer open;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!open.isValid())
            open.start();
        // Held ticks leave the loop alone: no idle work stays waiting for them.
        if (open.elapsed() > 250 && !navigator->scheduler().pending())
            ++quietLooks;
        // A clock that ticks inside the box is never seen due for long: give up after a while.
        const bool bothDue = practice->fieldDisplay().tickDue() && fast->fieldDisplay().tickDue();
        if (open.elapsed() < 450 || (!bothDue && open.elapsed() < 1500))
            return;
        poll.stop();
        ticksInBox = int(launcherAtTick.size() - practiceTicks) + fastTicks - fastTicksBefore;
        practice->intervalChanged(0);
        fast->intervalChanged(0);
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QTest::mouseClick(button(fast, "Command3"), Qt::LeftButton);
    QVERIFY2(open.isValid(), "the hit showed no box");
    QCOMPARE(ticksInBox, 0);
    QCOMPARE(left(practice, "Picture2"), practiceShip);
    QCOMPARE(left(fast, "Picture2"), TargetHitLeft);
    QVERIFY2(quietLooks > 0, "the held clocks kept the loop busy");

    // Once the flight has ended, each window's held tick comes, once.
    settle();
    QCOMPARE(launcherAtTick.size() - practiceTicks, std::size_t(1));
    QCOMPARE(fastTicks - fastTicksBefore, 1);
    QCOMPARE(left(practice, "Picture2"), practiceShip - 60.0f);
    QCOMPARE(left(fast, "Picture2"), TargetHitLeft - 2000.0f);
}

void tst_EventOrder::theTrailIsClearedOnScreenBeforeTheShipsMoveOn()
{
    const QRect shot = practice->fieldDisplay().places().spriteRect(practice->stage().shot());
    const QPoint onTrail(shot.center().x(), 300);
    bool flown = false;
    std::vector<std::pair<bool, float>> paints; // on the trail, the live ship's left
    EventSpy fieldPaints(practice->fieldDisplay().field(), {QEvent::Paint});
    fieldPaints.setCallback([&](QEvent *event) {
        if (flown)
            paints.emplace_back(static_cast<QPaintEvent *>(event)->region().contains(onTrail),
                                left(practice, "Picture2"));
    });
    QPushButton *fire = button(practice, "Command3");
    connect(fire, &QPushButton::clicked, this, [&] { flown = true; });
    const float ship = left(practice, "Picture2");
    const std::size_t ticks = launcherAtTick.size();

    QTest::mouseClick(fire, Qt::LeftButton);
    // Past the clock's due time: the repaint and the tick wait for the same idle moment.
    blockFor(250);
    QTRY_VERIFY(launcherAtTick.size() > ticks);
    fieldPaints.stop();

    const auto clearing = std::find_if(paints.begin(), paints.end(),
                                       [](const auto &paint) { return paint.first; });
    QVERIFY2(clearing != paints.end(), "nothing painted over the trail");
    QCOMPARE(clearing->second, ship);
    QCOMPARE(launcherAtTick[ticks], 4080.0f);
    QCOMPARE(left(practice, "Picture2"), ship - 60.0f);
}

void tst_EventOrder::aShotQueuedDuringAFlightFliesBeforeTheFirstTrailIsCleared()
{
    practice->intervalChanged(0);
    settle();
    QPushButton *fire = button(practice, "Command3");
    // The first flight climbs from the shot's designed place, the second from the launcher.
    const QRect first = practice->fieldDisplay().places().spriteRect(practice->stage().shot());
    const QRect second = first.translated(FieldPlaces::pixelOf(4180) - first.x(), 0);
    const auto trail = [](const QRect &column) {
        return QRect(column.x(), 120, column.width(), 300);
    };
    int flights = 0;
    bool firstTrailKept = false;
    bool secondTrailShown = false;
    connect(fire, &QPushButton::clicked, this, [&] {
        if (++flights != 2)
            return;
        const QImage shown = screenPixels(practice);
        firstTrailKept = columnIs(shown, trail(first), qRgb(0, 0, 0));
        secondTrailShown = columnIs(shown, trail(second), qRgb(0, 0, 0));
    });

    std::atomic<bool> sent = false;
    std::thread sender;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        sender = std::thread(fakeClicks, fire->mapToGlobal(fire->rect().center()), 1,
                             std::ref(sent));
    } else {
        postClicks(fire, 1);
        sent = true;
    }
    QTest::mouseClick(fire, Qt::LeftButton);
    // The second click reaches the program's queue before the loop runs again.
    while (!sent)
        blockFor(10);
    blockFor(150);
    if (sender.joinable())
        sender.join();

    QTRY_COMPARE(flights, 2);
    QVERIFY2(secondTrailShown, "the second flight left no trail");
    QVERIFY2(firstTrailKept, "the first trail was cleared while a click was waiting");
    settle();
    const QImage after = screenPixels(practice);
    QVERIFY(columnIs(after, trail(first), qRgb(255, 255, 255)));
    QVERIFY(columnIs(after, trail(second), qRgb(255, 255, 255)));
}

void tst_EventOrder::clicksArrivingWhileOneIsHandledComeBeforeTheDueTick()
{
    // Far left of the field the plane's moves paint nothing: only the clicks themselves can
    // hold the tick back.
    StageWindow &stage = practice->stage();
    stage.setLeft(stage.launcher(), -20000);
    stage.setLeft(stage.shot(), -19900);
    settle();
    QPushButton *right = button(practice, "Command2");
    const bool realInput = QGuiApplication::platformName() == QLatin1String("xcb");
    const QPoint target = right->mapToGlobal(right->rect().center());
    const auto send = [&](int count, std::atomic<bool> &sent) {
        if (realInput)
            return std::thread(fakeClicks, target, count, std::ref(sent));
        postClicks(right, count);
        sent = true;
        return std::thread();
    };
    QStringList handled;
    connect(practice, &FormWindow::ticked, this, [&] { handled << QStringLiteral("tick"); });
    std::atomic<bool> moreSent = false;
    std::thread more;
    connect(right, &QPushButton::clicked, this, [&] {
        handled << QStringLiteral("click");
        if (more.joinable() || moreSent)
            return;
        // While the first click is handled, four more reach the program's queue.
        more = send(4, moreSent);
        while (!moreSent)
            blockFor(5);
        blockFor(50);
    });

    // The first click waits in the queue while the clock falls due.
    std::atomic<bool> firstSent = false;
    std::thread first = send(1, firstSent);
    while (!firstSent)
        blockFor(5);
    blockFor(150);
    if (first.joinable())
        first.join();
    QTRY_VERIFY(handled.count(QStringLiteral("click")) == 5
                && handled.contains(QStringLiteral("tick")));
    if (more.joinable())
        more.join();
    QCOMPARE(handled.mid(0, 5), QStringList(5, QStringLiteral("click")));
    QCOMPARE(left(practice, "Picture1"), -20000.0f + 5 * 100.0f);
}

QTEST_MAIN(tst_EventOrder)
#include "tst_eventorder.moc"

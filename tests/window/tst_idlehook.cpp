// The idle hook's looks, one loop pass at a time: how many quiet looks it waits for after a
// wake and after a clock, what counts as input or paint between two looks, the paints before
// the ticks, and the ticks held while a shot flies.
#include "loop/idleclient.h"
#include "loop/idlescheduler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

// A window's deferred work, written down as it runs.
class Client : public IdleClient
{
public:
    bool paintUncovered() override
    {
        if (!paint)
            return false;
        paint = false;
        done << QStringLiteral("paint");
        return true;
    }
    bool paintPending() const override { return paint; }
    bool tickDue() const override { return due; }
    void runTick() override
    {
        due = false;
        done << QStringLiteral("tick");
        if (tickLeavesPaint) {
            // As a window does when a tick's move marks what it uncovered.
            paint = true;
            scheduler->wake();
        }
    }

    bool paint = false;
    bool due = false;
    bool tickLeavesPaint = false;
    QStringList done;
    IdleScheduler *scheduler = nullptr;
};

enum class Between { Nothing, Click, Key, Paint };

} // namespace

Q_DECLARE_METATYPE(Between)

class tst_IdleHook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deferredWorkWaitsForQuietLooks_data();
    void deferredWorkWaitsForQuietLooks();
    void paintsGoBeforeTheTickThatWaitsWithThem();
    void heldTicksWaitWithoutKeepingTheLoopBusyAndComeOnRelease();
    void aSecondWakeWhileOneWaitsPostsNoSecondLook();

private:
    // One pass of the loop as far as the idle hook is concerned: its posted look, delivered.
    void look() { QCoreApplication::sendPostedEvents(&scheduler, 0); }
    void arrive(Between what);

    IdleScheduler scheduler;
    Client client;
    QWidget *widget = nullptr;
};

void tst_IdleHook::init()
{
    client = Client();
    client.scheduler = &scheduler;
    widget = new QWidget;
    scheduler.add(&client);
    QCOMPARE(scheduler.pending(), false);
}

void tst_IdleHook::cleanup()
{
    scheduler.remove(&client);
    // Nothing of one test's looks is left for the next.
    QCoreApplication::sendPostedEvents(&scheduler, 0);
    QCoreApplication::sendPostedEvents(&scheduler, 0);
    delete widget;
}

void tst_IdleHook::arrive(Between what)
{
    switch (what) {
    case Between::Nothing:
        break;
    case Between::Click: {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        break;
    }
    case Between::Key: {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget, &key);
        break;
    }
    case Between::Paint: {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(widget, &request);
        break;
    }
    }
}

void tst_IdleHook::deferredWorkWaitsForQuietLooks_data()
{
    QTest::addColumn<bool>("fromClock");
    QTest::addColumn<Between>("between");
    QTest::addColumn<int>("arrivesAfterLook");
    QTest::addColumn<int>("looks");
    // Woken from inside a handler, input may still be on its way into this very loop pass:
    // the work waits for two quiet looks in a row. A clock fires before the pass delivers its
    // input, so one quiet look after it is enough. Input or a paint starts the count again.
    QTest::newRow("repaint, quiet") << false << Between::Nothing << -1 << 2;
    QTest::newRow("repaint, a click before the first look") << false << Between::Click << 0 << 3;
    QTest::newRow("repaint, a click after the first look") << false << Between::Click << 1 << 4;
    QTest::newRow("repaint, a key after the first look") << false << Between::Key << 1 << 4;
    QTest::newRow("repaint, a paint after the first look") << false << Between::Paint << 1 << 4;
    QTest::newRow("tick, quiet") << true << Between::Nothing << -1 << 1;
    QTest::newRow("tick, a click in the clock's pass") << true << Between::Click << 0 << 3;
    QTest::newRow("tick, a key in the clock's pass") << true << Between::Key << 0 << 3;
    QTest::newRow("tick, a paint in the clock's pass") << true << Between::Paint << 0 << 3;
}

void tst_IdleHook::deferredWorkWaitsForQuietLooks()
{
    QFETCH(bool, fromClock);
    QFETCH(Between, between);
    QFETCH(int, arrivesAfterLook);
    QFETCH(int, looks);
    const QString work = fromClock ? QStringLiteral("tick") : QStringLiteral("paint");
    if (fromClock) {
        client.due = true;
        scheduler.wakeFromTimer();
    } else {
        client.paint = true;
        scheduler.wake();
    }
    for (int i = 1; i <= looks; ++i) {
        QVERIFY2(client.done.isEmpty(), qPrintable(QStringLiteral("ran before look %1").arg(i)));
        if (arrivesAfterLook == i - 1)
            arrive(between);
        look();
    }
    QCOMPARE(client.done, QStringList {work});
    QVERIFY(!scheduler.pending());
}

void tst_IdleHook::paintsGoBeforeTheTickThatWaitsWithThem()
{
    client.paint = true;
    client.due = true;
    scheduler.wakeFromTimer();
    look();
    QCOMPARE(client.done, QStringList {QStringLiteral("paint")});
    // The paint's own events come in the next pass; the tick waits for quiet after them.
    arrive(Between::Paint);
    look();
    look();
    QCOMPARE(client.done, QStringList {QStringLiteral("paint")});
    look();
    QCOMPARE(client.done, (QStringList {QStringLiteral("paint"), QStringLiteral("tick")}));
}

void tst_IdleHook::heldTicksWaitWithoutKeepingTheLoopBusyAndComeOnRelease()
{
    scheduler.holdTicks();
    client.due = true;
    scheduler.wakeFromTimer();
    for (int i = 0; i < 5; ++i)
        look();
    QVERIFY(client.done.isEmpty());
    QVERIFY2(!scheduler.pending(), "a held tick keeps the idle hook looking");
    // A flight inside a flight's box: only the last release lets the tick go.
    scheduler.holdTicks();
    scheduler.releaseTicks();
    for (int i = 0; i < 3; ++i)
        look();
    QVERIFY(client.done.isEmpty());
    scheduler.releaseTicks();
    QVERIFY(scheduler.pending());
    look();
    look();
    QCOMPARE(client.done, QStringList {QStringLiteral("tick")});
}

void tst_IdleHook::aSecondWakeWhileOneWaitsPostsNoSecondLook()
{
    client.paint = true;
    scheduler.wake();
    scheduler.wake();
    scheduler.wakeFromTimer();
    // A second look queued beside the first would make two looks of one pass.
    look();
    QVERIFY(client.done.isEmpty());
    look();
    QCOMPARE(client.done, QStringList {QStringLiteral("paint")});

    // A wake from inside the work itself, whose end posts the next look.
    client.due = true;
    client.tickLeavesPaint = true;
    scheduler.wakeFromTimer();
    look();
    QCOMPARE(client.done, (QStringList {QStringLiteral("paint"), QStringLiteral("tick")}));
    look();
    QCOMPARE(client.done.size(), 2);
    look();
    QCOMPARE(client.done,
             (QStringList {QStringLiteral("paint"), QStringLiteral("tick"),
                           QStringLiteral("paint")}));
}

QTEST_MAIN(tst_IdleHook)
#include "tst_idlehook.moc"

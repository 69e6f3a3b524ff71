/*
 * Finds moments when the event loop has nothing more pressing and gives them to the registered
 * clients. wake() posts a private event behind the other posted events, and event() reposts it
 * until enough deliveries in a row bring no input or paint, which an application-wide filter
 * counts. Then runIdleWork() lets clients paint, and runs ticks in a pass where none did.
 */
#include "idlescheduler.h"

#include "idleclient.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <climits>

namespace {

const QEvent::Type IdleEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Deliveries in a row without input or paint before the loop counts as idle.
constexpr int QuietDeliveriesNeeded = 2;

bool isInputOrPaint(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::Close:
    case QEvent::Expose:
    case QEvent::UpdateRequest:
    case QEvent::Paint:
        return true;
    default:
        return false;
    }
}

} // namespace

IdleScheduler &IdleScheduler::instance()
{
    static IdleScheduler scheduler;
    return scheduler;
}

IdleScheduler::IdleScheduler() = default;

void IdleScheduler::add(IdleClient *client)
{
    // The scheduler can exist before the application does, so the filter goes in with the first
    // client added once there is one.
    if (!filtering && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        filtering = true;
    }
    clients.push_back(client);
}

void IdleScheduler::remove(IdleClient *client)
{
    clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
}

void IdleScheduler::wake()
{
    if (!posted)
        post();
}

void IdleScheduler::releaseTicks()
{
    // Holds are counted, and the last release wakes the loop, because a pass that met a hold
    // returned without posting again.
    if (--tickHolds == 0)
        wake();
}

void IdleScheduler::post()
{
    posted = true;
    QCoreApplication::postEvent(this, new QEvent(IdleEvent), INT_MIN);
}

bool IdleScheduler::eventFilter(QObject *watched, QEvent *e)
{
    if (isInputOrPaint(e->type()))
        ++activity;
    return QObject::eventFilter(watched, e);
}

bool IdleScheduler::event(QEvent *e)
{
    if (e->type() != IdleEvent)
        return QObject::event(e);
    // Cleared before any work, so that a wake() from inside a client's tick posts anew instead of
    // being lost.
    posted = false;
    // After input the count starts over: this delivery resets it, the next makes it 1, and the
    // third makes it 2 and runs the work.
    if (activity != activitySeen) {
        activitySeen = activity;
        quietDeliveries = 0;
        post();
        return true;
    }
    if (++quietDeliveries < QuietDeliveriesNeeded) {
        post();
        return true;
    }
    quietDeliveries = 0;
    runIdleWork();
    return true;
}

void IdleScheduler::runIdleWork()
{
    // A client may close its window (and leave the list) from inside its own work.
    const std::vector<IdleClient *> snapshot = clients;
    bool painted = false;
    for (IdleClient *client : snapshot) {
        if (std::find(clients.begin(), clients.end(), client) != clients.end())
            painted |= client->paintUncovered();
    }
    if (painted) {
        // The paint events go first; the ticks wait for the next idle moment.
        post();
        return;
    }
    if (tickHolds > 0)
        return;
    for (IdleClient *client : snapshot) {
        if (std::find(clients.begin(), clients.end(), client) != clients.end() && client->tickDue())
            client->runTick();
    }
}

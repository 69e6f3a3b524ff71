#include "idlescheduler.h"

#include "loop/idleclient.h"
#include "loop/looplog.h"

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

IdleScheduler::IdleScheduler() = default;

void IdleScheduler::add(IdleClient *client)
{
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
    start(0);
}

void IdleScheduler::wakeFromTimer()
{
    start(1);
}

void IdleScheduler::start(int quietAlready)
{
    if (posted || running)
        return;
    // What happened before this moment has no bearing on whether the loop is idle now.
    activitySeen = activity;
    quietDeliveries = quietAlready;
    post();
}

void IdleScheduler::holdTicks()
{
    if (tickHolds++ == 0)
        qCDebug(lcLoop, "ticks held: a shot flies");
}

void IdleScheduler::releaseTicks()
{
    if (--tickHolds == 0) {
        qCDebug(lcLoop, "ticks released: the shot is back");
        wake();
    }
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
    posted = false;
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
    const auto present = [this](IdleClient *client) {
        return std::find(clients.begin(), clients.end(), client) != clients.end();
    };
    running = true;
    bool painted = false;
    for (IdleClient *client : snapshot) {
        if (present(client))
            painted |= client->paintUncovered();
    }
    // The paint events go first; the ticks wait for the next idle moment.
    if (lcLoop().isDebugEnabled()) {
        const bool due = std::any_of(snapshot.begin(), snapshot.end(), [&](IdleClient *client) {
            return present(client) && client->tickDue();
        });
        if (due && tickHolds > 0)
            qCDebug(lcLoop, "idle: a tick is due, held while a shot flies");
        else if (due && painted)
            qCDebug(lcLoop, "idle: a tick is due, waits for the idle repaint");
    }
    if (!painted && tickHolds == 0) {
        for (IdleClient *client : snapshot) {
            if (present(client) && client->tickDue())
                client->runTick();
        }
    }
    running = false;
    // A tick paints what it moved itself; only work left over needs another idle moment, and
    // held ticks wait for their release.
    const bool more = std::any_of(clients.begin(), clients.end(), [this](IdleClient *client) {
        return client->paintPending() || (client->tickDue() && tickHolds == 0);
    });
    if (more)
        post();
}

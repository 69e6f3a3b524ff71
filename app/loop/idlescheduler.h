#pragma once

#include <QObject>

#include <vector>

class IdleClient;

// Runs the windows' deferred work only when no input or paint is waiting. Qt delivers posted
// events, then timers, then window-system input within one loop pass, so no timer or single
// post can tell that input is still queued: a lowest-priority event re-posts itself until two
// deliveries in a row have seen no input or paint between them. The navigator keeps one for
// all the windows it opens, so that their ticks run in one idle pass and one flight holds them
// all.
class IdleScheduler : public QObject
{
    Q_OBJECT

public:
    IdleScheduler();

    void add(IdleClient *client);
    void remove(IdleClient *client);
    // Some client has work waiting.
    void wake();
    // A client's clock has fallen due. Timers fire before the loop pass delivers window-system
    // input, so that input is counted before the first delivery: one quiet delivery suffices.
    void wakeFromTimer();
    // True while deferred work waits for the loop to be idle.
    bool pending() const { return posted; }

    // While a shot flies (also inside the box a hit shows), no window's clock ticks.
    void holdTicks();
    void releaseTicks();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void post();
    void start(int quietAlready);
    void runIdleWork();

    std::vector<IdleClient *> clients;
    unsigned long long activity = 0;
    unsigned long long activitySeen = 0;
    int quietDeliveries = 0;
    int tickHolds = 0;
    bool posted = false;
    bool running = false; // inside runIdleWork, which decides at its end whether to go on
    bool filtering = false;
};

// Holds the ticks of every window for the life of a flight.
class TickHold
{
public:
    explicit TickHold(IdleScheduler &scheduler) : scheduler(scheduler) { scheduler.holdTicks(); }
    ~TickHold() { scheduler.releaseTicks(); }
    TickHold(const TickHold &) = delete;
    TickHold &operator=(const TickHold &) = delete;

private:
    IdleScheduler &scheduler;
};

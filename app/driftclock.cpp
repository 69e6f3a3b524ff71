/*
 * Paces a stage's drift: the timer only marks a tick due and wakes the idle scheduler, and runTick
 * does the work later, between the ledger's beginTick and endTick.
 */
#include "driftclock.h"

#include "drifttick.h"
#include "idlescheduler.h"
#include "repaintledger.h"

DriftClock::DriftClock(StageWindow &stage, RepaintLedger &ledger) : stage(stage), ledger(ledger)
{
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] {
        due = true;
        IdleScheduler::instance().wakeFromTimer();
    });
}

void DriftClock::setInterval(int milliseconds)
{
    if (milliseconds > 0)
        timer.start(milliseconds);
    else
        timer.stop();
}

void DriftClock::attach()
{
    IdleScheduler::instance().add(this);
    attached = true;
}

void DriftClock::detach()
{
    if (attached) {
        IdleScheduler::instance().remove(this);
        attached = false;
    }
}

// Also forgets a tick already marked due, which setInterval(0) leaves standing.
void DriftClock::stop()
{
    timer.stop();
    due = false;
}

bool DriftClock::paintUncovered()
{
    return ledger.paintUncovered();
}

bool DriftClock::paintPending() const
{
    return ledger.paintPending();
}

void DriftClock::runTick()
{
    // Cleared before the tick runs, so a timeout handled during it marks a new tick instead of
    // being wiped out.
    due = false;
    ledger.beginTick();
    DriftTick::run(stage);
    ledger.endTick();
    emit ticked();
}

#include "driftclock.h"

#include "loop/idlescheduler.h"
#include "loop/looplog.h"
#include "stageview.h"

namespace {

void logTick(const StageView &stage, const char *what)
{
    const std::string_view name = stage.definition().name;
    qCDebug(lcLoop, "%.*s tick %s", static_cast<int>(name.size()), name.data(), what);
}

} // namespace

DriftClock::DriftClock(const StageView &stage, IdleScheduler &scheduler)
    : stage(stage), scheduler(scheduler)
{
    // Qt moves a coarse clock's expiry by up to 5 % towards a round 100 ms of the monotonic
    // clock, so the clocks of windows opened at different moments fall into step within a
    // second and then tick in one loop pass, still every 100 ms on average: one wake-up of
    // the program and one idle pass for all the windows instead of one for each.
    timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
        due = true;
        logTick(this->stage, "due");
        this->scheduler.wakeFromTimer();
    });
}

void DriftClock::setInterval(int milliseconds)
{
    if (milliseconds > 0)
        timer.start(milliseconds);
    else
        timer.stop();
}

void DriftClock::stop()
{
    timer.stop();
    due = false;
}

void DriftClock::takeDue()
{
    due = false;
    logTick(stage, "run");
}

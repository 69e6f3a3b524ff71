#pragma once

#include <QTimer>

class IdleScheduler;
class StageView;

// A window's drift clock. Its timer only marks the tick due and wakes the idle work; the tick
// itself runs once the loop is idle, below input and repaints, when the scheduler asks the
// window for it. Ticks that fell due while the thread was busy are one due tick.
class DriftClock
{
public:
    DriftClock(const StageView &stage, IdleScheduler &scheduler);

    // The rules' interval: positive starts the clock at that period, anything else stops it.
    void setInterval(int milliseconds);
    bool isActive() const { return timer.isActive(); }
    // Stops the clock and forgets a tick that was due.
    void stop();

    // True when the clock has fallen due since the tick was last taken.
    bool isDue() const { return due; }
    // The due tick is about to run.
    void takeDue();

private:
    const StageView &stage;
    IdleScheduler &scheduler;
    QTimer timer;
    bool due = false;
};

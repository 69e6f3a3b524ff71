#pragma once

#include "field/idleclient.h"

#include <QObject>
#include <QTimer>

class RepaintLedger;
class StageWindow;

// A window's share of the idle work: the repaint of what its moves uncovered, then the tick of
// its drift clock. The clock's timer only marks the tick due; the tick runs once the loop is
// idle, below input and repaints, and paints what it moved.
class DriftClock : public QObject, public IdleClient
{
    Q_OBJECT

public:
    DriftClock(StageWindow &stage, RepaintLedger &ledger);

    // The rules' interval: positive starts the clock at that period, anything else stops it.
    void setInterval(int milliseconds);
    bool isActive() const { return timer.isActive(); }
    // Joins and leaves the idle work; leaving twice is harmless.
    void attach();
    void detach();
    // Stops the clock and forgets a tick that was due.
    void stop();

    // IdleClient
    bool paintUncovered() override;
    bool paintPending() const override;
    bool tickDue() const override { return due; }
    void runTick() override;

signals:
    void ticked();

private:
    StageWindow &stage;
    RepaintLedger &ledger;
    QTimer timer;
    bool due = false;
    bool attached = false;
};

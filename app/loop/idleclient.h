#pragma once

// A window whose deferred work runs when the event loop is idle: first the painting of what
// moves uncovered, then the drift clock's tick, which ranks below input and repaints.
class IdleClient
{
public:
    virtual ~IdleClient() = default;
    // Paints what is marked; true when something was painted.
    virtual bool paintUncovered() = 0;
    // True while something is marked to be painted.
    virtual bool paintPending() const = 0;
    // True when the drift clock has fallen due since the last tick.
    virtual bool tickDue() const = 0;
    // Runs one tick and paints what it moved; ticks that fell due while the thread was busy
    // merge into this one.
    virtual void runTick() = 0;
};

#pragma once

#include <QElapsedTimer>

// Keeps the event thread busy, as a long flight or a long handler would, without letting the
// loop run.
inline void blockFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) { }
}

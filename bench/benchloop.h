#pragma once

#include <QtGlobal>

class QWidget;

// What every benchmark program waits and measures with.
namespace BenchLoop {

// Processor time (user and system, every thread) this process has taken so far.
qint64 cpuNanoseconds();
// Runs the event loop for this long.
void runLoopFor(int milliseconds);
// Runs the loop until the window is shown on screen, then briefly on; false if it never was.
bool waitExposed(QWidget *window);

} // namespace BenchLoop

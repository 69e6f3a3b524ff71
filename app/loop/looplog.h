#pragma once

#include <QLoggingCategory>

// A developer's trace of what the loop does with the ticks (picorado.loop), off unless
// QT_LOGGING_RULES turns it on: each tick falling due and run, each hold and release by a
// flight, and why a due tick waits.
Q_DECLARE_LOGGING_CATEGORY(lcLoop)

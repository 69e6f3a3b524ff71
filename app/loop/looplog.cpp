/*
 * Defines the loop's log category; its warning threshold mutes qCDebug by default.
 */
#include "looplog.h"

Q_LOGGING_CATEGORY(lcLoop, "picorado.loop", QtWarningMsg)

#pragma once

#include <QLoggingCategory>
#include <QString>

class QRegion;

// A developer's trace of a flight, off unless QT_LOGGING_RULES turns it on: each paint the field
// gets and who asked for it (picorado.paint). What the loop does with the ticks has a trace of
// its own (loop/looplog.h).
Q_DECLARE_LOGGING_CATEGORY(lcPaint)

namespace PaintLog {

// The region's rectangles as "x,y wxh", joined by " + ".
QString rects(const QRegion &region);

} // namespace PaintLog

/*
 * Defines the paint trace's logging category and formats regions as text.
 */
#include "paintlog.h"

#include <QRegion>
#include <QStringList>

// From warnings up is on by default; debug and info stay off.
Q_LOGGING_CATEGORY(lcPaint, "picorado.paint", QtWarningMsg)

QString PaintLog::rects(const QRegion &region)
{
    QStringList parts;
    for (const QRect &r : region)
        parts << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QLatin1String(" + "));
}

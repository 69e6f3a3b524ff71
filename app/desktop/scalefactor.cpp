/*
 * Parses Qt's scale settings and holds each number against the class's limits; a list is cut at
 * its semicolons and the worst factor decides.
 */
#include "scalefactor.h"

#include <QByteArray>
#include <QByteArrayList>

#include <algorithm>
#include <cmath>

ScaleFactor::Fit ScaleFactor::ofScale(QByteArrayView value)
{
    bool isNumber = false;
    const double scale = value.toByteArray().toDouble(&isNumber);
    // A text such as "nan" can parse as a number and compares false with both limits, so the
    // finite check must catch it.
    if (!isNumber || !std::isfinite(scale) || scale < Smallest || scale > Largest)
        return Fit::Unplayable;
    return scale < 1 ? Fit::BelowOne : Fit::Playable;
}

ScaleFactor::Fit ScaleFactor::ofScreenList(QByteArrayView value)
{
    Fit worst = Fit::Playable;
    for (const QByteArray &entry : value.toByteArray().split(';')) {
        if (entry.isEmpty())
            continue;
        const qsizetype equals = entry.lastIndexOf('=');
        // The enumerators run from the best fit to the worst.
        worst = std::max(worst, ofScale(equals < 0 ? entry : entry.mid(equals + 1)));
    }
    return worst;
}

#pragma once

#include <QtGlobal>

class QPainter;

// What Qt's painter makes of a device pixel ratio below one.
class PainterRatio
{
public:
    // True when the painter draws one device pixel a layout pixel on a device whose ratio is
    // below one, as Qt 6.4's does, its own widgets included. Found out once, on a small image;
    // may first run before Qt's application exists.
    static bool stopsAtOne();
    // At scales below 1, where the painter stops at one, gives the painter the ratio's scale
    // as a transform of its own, so that every drawing lands on the device pixels it has at
    // that ratio; elsewhere leaves the painter as it is.
    static void applyScale(QPainter &painter, qreal ratio);
};

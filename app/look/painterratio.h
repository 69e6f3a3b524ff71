#pragma once

// What Qt's painter makes of a device pixel ratio below one.
class PainterRatio
{
public:
    // True when the painter draws one device pixel a layout pixel on a device whose ratio is
    // below one, as Qt 6.4's does, its own widgets included. Found out once, on a small image;
    // may first run before Qt's application exists.
    static bool stopsAtOne();
};

#pragma once

#include "colour.h"
#include "element.h"

#include <QColor>
#include <QFont>

// The game's one face and its colours, as Qt values.
class Typeface
{
public:
    // A font of the given points, sized in pixels so the layout holds at any screen setting;
    // points 0 gives the default font.
    static QFont font(const FontSpec &spec);
    static int pixelSize(float points);
    static QColor colour(Colour colour);
    // Whether any installed face has Japanese glyphs; without one every text shows as boxes.
    // It asks fontconfig, which Qt's fonts read too, so it may run on any thread and before
    // Qt has started.
    static bool hasJapaneseFace();
};

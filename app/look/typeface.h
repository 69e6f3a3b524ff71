#pragma once

#include "colour.h"
#include "element.h"

#include <QColor>
#include <QFont>
#include <QStringList>

// The game's one face and its colours, as Qt values.
class Typeface
{
public:
    // A font of the given points, sized in pixels so the layout holds at any screen setting;
    // points 0 gives the default font.
    static QFont font(const FontSpec &spec);
    // The faces a font asks for, in order: the game's own face, then Japanese Gothic faces
    // that stand in for it; of those, the installed ones, or all when none is. Qt takes the
    // first installed one either way, but for each missing one before it first asks
    // fontconfig for stand-ins, once for each style (about 2 ms at the start). Asks fontconfig,
    // so it may first run on any thread and before Qt has started.
    static const QStringList &families();
    static int pixelSize(float points);
    static QColor colour(Colour colour);
    // Whether any installed face has Japanese glyphs; without one every text shows as boxes.
    // It asks fontconfig, which Qt's fonts read too, so it may run on any thread and before
    // Qt has started.
    static bool hasJapaneseFace();
};

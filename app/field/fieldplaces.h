#pragma once

#include "element.h"
#include "sprite.h"

#include <QRect>
#include <QRegion>

#include <vector>

class StageView;

// Where the window's elements lie on its field: twips to layout pixels, layout pixels to the
// device pixels that show them at the field's scale, and the strip a moving box uncovers. A
// value: made anew for another scale.
class FieldPlaces
{
public:
    FieldPlaces(const StageView &stage, qreal devicePixelRatio);

    qreal devicePixelRatio() const { return ratio; }
    // Every layout pixel a whole block of device pixels.
    bool isWholeScale() const { return wholePixels; }
    QRect bounds() const { return field; }

    // Twips to whole pixels, rounding down; positions far outside every screen are held at a
    // distance where they are simply not drawn.
    static int pixelOf(float twips);
    static QRect pixelRect(const Sprite &box);
    // An element's place as its definition gives it (a label's or a button's, which never
    // move).
    static QRect definedRect(const Element &element);
    // The part of a box's old place that its new place does not cover. Boxes move along one
    // axis at a time (ships and the launcher sideways, the shot upwards), which leaves one
    // strip; the new place itself is drawn as the box moves.
    static QRect uncovered(const QRect &old, const QRect &now);
    // True when the two rectangles share a pixel. Written out here, where a tick asks it of
    // every pair of its drawings: Qt's own test is a call into its library each time.
    static bool meets(const QRect &a, const QRect &b)
    {
        return !a.isEmpty() && !b.isEmpty() && a.left() <= b.right() && b.left() <= a.right()
                && a.top() <= b.bottom() && b.top() <= a.bottom();
    }

    QRect spriteRect(int element) const;
    QRect labelRect(int element) const;

    // The device pixels that show the given layout pixels: each edge at the device pixel
    // nearest to it, so that places side by side share their edge and a place holds every
    // device pixel of the places inside it, at any scale.
    QRect deviceRect(const QRect &pixels) const;
    QRegion devicePixels(const QRegion &layout) const;
    QPoint deviceCorner(int element) const { return deviceRect(spriteRect(element)).topLeft(); }

    // What the window must repaint to show what changed in the given pixels of the field: at a
    // fractional scale the field's origin falls inside a device pixel, and Qt rounds the
    // window's repainted device pixels by a rule of its own, so the edge pixels of a place may
    // lie just outside them; a margin around each place holds them.
    QRegion repaintArea(const QRegion &changed) const;

private:
    const StageView *stage;
    qreal ratio;
    bool wholePixels;
    QRect field;
    // A picture box's place in pixels, with the position in twips it was worked out from.
    struct KnownPlace
    {
        Sprite at;
        QRect place;
        bool valid = false;
    };
    mutable std::vector<KnownPlace> knownPlaces; // by element
};

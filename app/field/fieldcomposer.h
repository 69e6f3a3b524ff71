#pragma once

#include "colour.h"
#include "element.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QStringList>
#include <QVarLengthArray>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

class FieldPlaces;
class QPainter;
class StageView;

// Draws the window's elements: labels and lines on the window's surface, over its back colour,
// and the picture boxes in front of it, each in layout order. It makes drawings of them as they
// stand (a box at its place, or everything in a part of the field) and draws such a drawing on
// a painter; the picture boxes' looks it holds at the field's scale.
class FieldComposer
{
public:
    // A picture box at its place when it was drawn.
    struct Placed
    {
        int element = -1;
        QRect place;
    };
    // One drawing as it stood when it was made: the surface, with its labels' lines then, and
    // picture boxes at their places then, from the back to the front. It covers its clip
    // completely, so a later drawing replaces it wherever their clips meet.
    struct Drawing
    {
        QRect bounds; // the clip, where it is one rectangle, as most are
        QRegion shape; // the clip, only where it is not
        QRegion clip() const { return shape.isEmpty() ? QRegion(bounds) : shape; }
        // Leaves out what the region covers, given with its bounding rectangle; true when
        // nothing is left.
        bool subtract(const QRegion &covered, const QRect &coveredBounds);
        bool surface = false;
        bool items = false; // whether a label or line of the surface meets it
        // Whether what it draws must be held to its clip: not where it draws nothing beyond
        // it, a plain strip of the back colour or boxes wholly inside it, at a whole scale.
        bool clipped = true;
        std::vector<std::pair<std::size_t, QStringList>> lines; // by surface item, for the labels
                                                                // the clip meets
        QVarLengthArray<Placed, 4> boxes;
    };

    // Draws at the scale of the places it is given, which it reads as they change.
    FieldComposer(const StageView &stage, const FieldPlaces &places);

    // An opaque image of the given layout size at the scale, filled: without an alpha channel
    // Qt copies it into the next layer and the window's backing store instead of blending it
    // pixel by pixel.
    static QImage blankImage(const QSize &size, qreal ratio, const QColor &fill);

    // The places are at another scale now: the boxes' looks are made anew at it.
    void rescale();

    QColor backColour() const { return back; }
    // A picture box's look, in device pixels: its back colour, then its picture at the
    // top-left.
    const QImage &look(int element) const { return looks[static_cast<std::size_t>(element)]; }

    // The picture box at its place now, within the given part of the field, where no picture
    // box in front of it covers it; nothing (empty bounds) where they cover it all.
    Drawing box(int element, const QRect &place) const;
    // The part of the picture box's place that no picture box in front of it covers, within
    // the field.
    QRegion shownPart(int element) const;
    // Everything that lies in the part of the field as it stands now.
    Drawing composition(const QRect &bounds, const QRegion &shape = {});

    // Draws the drawing, clipped to it where it must be. Only what meets the part of the field
    // the painter's device holds (onto) is drawn: a button's kept pixels need none of the
    // labels elsewhere, each of which is laid out again for every drawing of it.
    void replay(QPainter &painter, const Drawing &drawing, const QRect &onto) const;
    // The region composed afresh, one rectangle of it at a time.
    void paintComposed(QPainter &painter, const QRegion &region);

private:
    // A label or a line of the window's surface, with what drawing it needs: a label's place,
    // colours, font and its caption broken into lines (kept until the caption changes); a
    // line's end points. Labels do not move, so each is measured once.
    struct SurfaceItem
    {
        int element = -1;
        QRect covers; // the pixels it may draw, its end points included for a line
        QPoint from, to;
        QColor back, text;
        QFont font;
        QString caption;
        QStringList lines;
        bool laidOut = false;
    };

    // A drawing's surface and boxes, where the painter is clipped to the drawing or the
    // drawing draws nothing beyond its bounds.
    void drawWithin(QPainter &painter, const Drawing &drawing, const QRect &onto) const;
    // The labels and lines from the last listed to the first, over the window's back colour.
    void drawSurface(QPainter &painter, const QRect &clip,
                     const std::vector<std::pair<std::size_t, QStringList>> &lines) const;
    const QStringList &linesOf(SurfaceItem &label);
    // A look at the places' scale; boxes of the same size, colour and picture (a fleet's
    // ships) share one image.
    QImage lookOf(const QSize &size, Colour boxBack, ImageId picture);

    const StageView &stage;
    const FieldPlaces &places;
    QColor back;
    std::vector<SurfaceItem> surfaceItems; // in drawing order: from the last listed to the first
    std::vector<int> pictureBoxes; // front to back
    std::vector<QImage> looks; // by element
    // The looks made at the places' scale, by size, back colour and picture.
    std::map<std::tuple<int, int, Colour, ImageId>, QImage> looksMade;
};

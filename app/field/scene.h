#pragma once

#include "sprite.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QVarLengthArray>

#include <memory>
#include <utility>
#include <vector>

class StageWindow;

// What the window's field shows. Only the game draws it: labels and lines on the window's
// surface, the picture boxes in front of it, each drawn in layout order. Whatever is not
// redrawn keeps what was last drawn there, which is what leaves a flying shot's trail. The
// surface keeps no image of its own: it is drawn afresh wherever something is composed.
//
// Each drawing is kept, as it stood when it was made, until the field's next paint puts it on
// the window. The last drawn pixels themselves live where the platform keeps them: in the
// window's backing store where it keeps them between paints (X11), and in an image of the
// whole field where it clears what it repaints (Wayland).
class Scene
{
public:
    // The pixels the scene keeps of its own: all of them, or only those under the buttons,
    // which are not opaque and over which Qt repaints the field by itself whenever a button
    // changes its look.
    enum class Keeps { Everything, UnderButtons };

    Scene(const StageWindow &window, qreal devicePixelRatio, Keeps keeps);
    ~Scene();

    qreal devicePixelRatio() const { return ratio; }
    // The window shows the field at another scale now (on another screen, or its screen's
    // scale changed): the kept pixels, made anew at it and kept as given, are the field
    // composed afresh. What a shot left is gone, as the window is painted afresh at a new
    // scale in any case.
    void setDevicePixelRatio(qreal devicePixelRatio, Keeps keeping);

    // The field's last drawn pixels, while the scene keeps all of them.
    const QImage &canvas() const;
    QRect bounds() const { return field; }

    // Twips to whole pixels, rounding down; positions far outside every screen are held at a
    // distance where they are simply not drawn.
    static int pixelOf(float twips);
    static QRect pixelRect(const Sprite &box);
    QRect spriteRect(int element) const;

    // Draws the picture box at its place now, where no picture box in front of it covers it.
    // Returns the pixels that changed, clipped to the field.
    QRect drawSprite(int element);
    // The part of the picture box's place that no picture box in front of it covers, within
    // the field; and its look, in device pixels, which is drawn at its place's device corner.
    QRegion shownPart(int element) const;
    const QImage &look(int element) const { return boxImages[static_cast<std::size_t>(element)]; }
    // The device pixels that show the given layout pixels, at the scene's scale.
    QRegion devicePixels(const QRegion &layout) const;
    QPoint deviceCorner(int element) const { return deviceRect(spriteRect(element)).topLeft(); }
    // What a tick changed, composed afresh from the elements as they stand: into the kept
    // pixels at once, and onto the window by the field's next paint, which follows at once
    // and then composes all it paints afresh. What that paint did not show is held for a
    // later one (holdUnshown), as other drawings are.
    void composeAfresh(const QRegion &changed);
    void holdUnshown();
    // Draws everything that lies in the rectangle as it stands now, the surface first, then the
    // picture boxes from the back to the front.
    void compose(const QRect &area);
    QRect labelRect(int element) const;

    // What the window must repaint to show what changed in the given pixels of the field: at a
    // fractional scale the field's origin falls inside a device pixel, and Qt rounds the
    // window's repainted device pixels by a rule of its own, so the edge pixels of a place may
    // lie just outside them; a margin around each place holds them.
    QRegion repaintArea(const QRegion &changed) const;

    // Paints the region of the field on the window: what was drawn since the last paint and,
    // where Qt asks for more, what the scene keeps there. Where the window's backing store
    // holds nothing of the field yet (first shown, or at a new scale), the rest is composed
    // afresh.
    void paint(QPainter &painter, const QRegion &region, bool storeHolds);
    // What a paint that goes elsewhere than the window (grab(), render()) shows: the kept
    // pixels where the scene keeps all of them, else the region composed afresh.
    void paintElsewhere(QPainter &painter, const QRegion &region);

    // While a batch is open the drawings into the kept pixels share one painter for each
    // image, which saves setting one up for each of a tick's many small boxes; the kept
    // pixels are read only once the batch has closed.
    void openBatch();
    void closeBatch();
    // How many drawings wait for the next paint: as few as the places they cover, however
    // long the window waits for it.
    std::size_t heldDrawings() const { return unpainted.size(); }

private:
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
    // Kept pixels of the field, over the given rectangle.
    struct Kept
    {
        QRect where;
        QImage pixels;
        std::unique_ptr<QPainter> batch;
    };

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

    // The kept pixels and the picture boxes' looks, at the scale and for what the scene keeps.
    void makeImages();
    Drawing composition(const QRect &bounds, const QRegion &shape);
    void copyKept(QPainter &painter, const Kept &from, const QRegion &region) const;
    // Draws into the kept pixels and, where the backing store keeps the rest, holds the
    // drawing for the next paint.
    void record(Drawing &&drawing);
    // Draws into the kept pixels only.
    void keep(const Drawing &drawing);
    // Only what meets the part of the field the painter's device holds (onto) is drawn: a
    // button's kept pixels need none of the labels elsewhere, each of which is laid out again
    // for every drawing of it.
    void replay(QPainter &painter, const Drawing &drawing, const QRect &onto) const;
    // A drawing's surface and boxes, where the painter is clipped to the drawing or the
    // drawing draws nothing beyond its bounds.
    void drawWithin(QPainter &painter, const Drawing &drawing, const QRect &onto) const;
    // The region composed afresh, one rectangle of it at a time; at a whole scale, where the
    // scene does not keep every pixel.
    void paintComposed(QPainter &painter, const QRegion &region);
    // The device pixels that show the given layout pixels: each edge at the device pixel
    // nearest to it, so that places side by side share their edge and a place holds every
    // device pixel of the places inside it, at any scale.
    QRect deviceRect(const QRect &pixels) const;
    // The labels and lines from the last listed to the first, over the window's back colour.
    void drawSurface(QPainter &painter, const QRect &clip,
                     const std::vector<std::pair<std::size_t, QStringList>> &lines) const;
    const QStringList &linesOf(SurfaceItem &label);

    const StageWindow &stage;
    qreal ratio;
    bool wholePixels; // every layout pixel a whole block of device pixels
    Keeps keeps;
    QRect field;
    std::vector<Kept> kept;
    std::vector<Drawing> unpainted; // drawn since the last paint, in drawing order
    bool batching = false;
    QRegion afresh; // what the next paint composes afresh, right after a tick
    std::vector<SurfaceItem> surfaceItems; // in drawing order: from the last listed to the first
    QColor back;
    std::vector<int> pictureBoxes; // front to back
    std::vector<QImage> boxImages; // by element: back colour, then the picture at the top-left
    // A picture box's place in pixels, with the position in twips it was worked out from.
    struct KnownPlace
    {
        Sprite at;
        QRect place;
        bool valid = false;
    };
    mutable std::vector<KnownPlace> knownPlaces; // by element
};

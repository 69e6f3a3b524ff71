#pragma once

#include "field/fieldcomposer.h"
#include "field/fieldplaces.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <functional>
#include <memory>
#include <vector>

class StageView;

// What the window's field shows. Only the game draws it, through its composer. Whatever is not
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
    enum class KeptPixels { All, UnderButtons };

    Scene(const StageView &stage, qreal devicePixelRatio, KeptPixels keeping);
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    const FieldPlaces &places() const { return fieldPlaces; }
    const FieldComposer &composer() const { return fieldComposer; }
    qreal devicePixelRatio() const { return fieldPlaces.devicePixelRatio(); }
    QRect bounds() const { return fieldPlaces.bounds(); }
    // The window shows the field at another scale now (on another screen, or its screen's
    // scale changed): the kept pixels, made anew at it and kept as given, are the field
    // composed afresh. What a shot left is gone, as the window is painted afresh at a new
    // scale in any case.
    void setDevicePixelRatio(qreal devicePixelRatio, KeptPixels keeping);

    // The field's last drawn pixels, while the scene keeps all of them.
    const QImage &canvas() const;

    // Draws the picture box at its place now, where no picture box in front of it covers it.
    // Returns the pixels that changed, clipped to the field.
    QRect drawSprite(int element);
    // Draws everything that lies in the rectangle as it stands now, the surface first, then the
    // picture boxes from the back to the front.
    void compose(const QRect &area);
    // What a tick changed, composed afresh from the elements as they stand, and shown at once
    // by paintNow, given the area the window must repaint: right after a tick nothing the field
    // shows waits to be drawn, and that paint composes all it paints afresh. What it did not
    // show (the window hidden, say) is held for a later paint, as other drawings are.
    void showAfresh(const QRegion &changed,
                    const std::function<void(const QRegion &repaint)> &paintNow);

    // Paints the region of the field on the window: what was drawn since the last paint and,
    // where Qt asks for more, what the scene keeps there. Where the window's backing store
    // holds nothing of the field yet (first shown, or at a new scale), the rest is composed
    // afresh.
    void paint(QPainter &painter, const QRegion &region, bool storeHolds);
    // What a paint that goes elsewhere than the window (grab(), render()) shows: the kept
    // pixels where the scene keeps all of them, else the region composed afresh.
    void paintElsewhere(QPainter &painter, const QRegion &region);

    // How many drawings wait for the next paint: as few as the places they cover, however
    // long the window waits for it.
    std::size_t heldDrawings() const { return unpainted.size(); }

private:
    using Drawing = FieldComposer::Drawing;
    // Kept pixels of the field, over the given rectangle. While a tick's drawings go into them
    // they share one painter, which saves setting one up for each of its many small boxes.
    struct KeptImage
    {
        QRect where;
        QImage pixels;
        std::unique_ptr<QPainter> shared;
    };

    // The kept pixels, at the scale and for what the scene keeps, the field composed into them.
    void makeKeptImages();
    void copyKept(QPainter &painter, const KeptImage &from, const QRegion &region) const;
    // Draws into the kept pixels and, where the backing store keeps the rest, holds the
    // drawing for the next paint.
    void record(Drawing &&drawing);
    // Draws into the kept pixels only.
    void drawIntoKept(const Drawing &drawing);
    // Ends the painters the kept pixels share, before they are read.
    void endSharedPainters();

    const StageView &stage;
    FieldPlaces fieldPlaces;
    FieldComposer fieldComposer;
    KeptPixels keptPixels;
    std::vector<KeptImage> keptImages;
    std::vector<Drawing> unpainted; // drawn since the last paint, in drawing order
    bool sharingPainters = false;
    QRegion afresh; // what the next paint composes afresh, right after a tick
};

/*
 * Turns element positions in twips into layout pixels, and those into device pixels at one fixed
 * scale. Sprite and label places both go through pixelRect, so they round alike; deviceRect then
 * maps a place's edges. The stage is read through a pointer at each query, so it must outlive this
 * object.
 */
#include "fieldplaces.h"

#include "gameconstants.h"
#include "stageview.h"

#include <QtMath>

#include <cmath>

namespace {

// Beyond this many pixels from the field a box cannot show on any screen; clamping there keeps
// the conversion to int well defined for any stored position.
constexpr double FarPixels = 1 << 24;

} // namespace

FieldPlaces::FieldPlaces(const StageView &stage, qreal devicePixelRatio)
    : stage(&stage), ratio(devicePixelRatio), wholePixels(ratio == std::floor(ratio)),
      field(0, 0, qRound(stage.definition().clientWidth / TwipsPerPixel),
            qRound(stage.definition().clientHeight / TwipsPerPixel)),
      knownPlaces(static_cast<std::size_t>(stage.count()))
{ }

// Flooring rather than truncating keeps steps even across zero: half a pixel left of the field
// gives -1, not 0.
int FieldPlaces::pixelOf(float twips)
{
    double p = std::floor(static_cast<double>(twips) / TwipsPerPixel);
    // Written as a negated test so that NaN, which fails every comparison, is also caught here and
    // never reaches the cast.
    if (!(p > -FarPixels))
        p = -FarPixels;
    if (p > FarPixels)
        p = FarPixels;
    return static_cast<int>(p);
}

// The size is rounded apart from the position, so a box keeps its pixel size wherever it moves;
// uncovered needs equal sizes to find a strip.
QRect FieldPlaces::pixelRect(const Sprite &box)
{
    return QRect(pixelOf(box.left), pixelOf(box.top), qRound(box.width / TwipsPerPixel),
                 qRound(box.height / TwipsPerPixel));
}

QRect FieldPlaces::definedRect(const Element &element)
{
    return pixelRect({element.left, element.top, element.width, element.height});
}

QRect FieldPlaces::uncovered(const QRect &old, const QRect &now)
{
    if (now.contains(old))
        return {};
    if (old.size() != now.size() || !old.intersects(now))
        return old;
    // QRect's right and bottom are inclusive: a box 20 wide moving from left 10 to 13 leaves
    // columns 10 to 12.
    if (old.top() == now.top()) {
        return old.left() < now.left()
                ? QRect(old.topLeft(), QPoint(now.left() - 1, old.bottom()))
                : QRect(QPoint(now.right() + 1, old.top()), old.bottomRight());
    }
    if (old.left() == now.left()) {
        return old.top() < now.top()
                ? QRect(old.topLeft(), QPoint(old.right(), now.top() - 1))
                : QRect(QPoint(old.left(), now.bottom() + 1), old.bottomRight());
    }
    return old;
}

QRect FieldPlaces::spriteRect(int element) const
{
    // A tick asks for every box's place once for each strip it composes, and most boxes have
    // not moved since the last time.
    const Sprite now = stage->sprite(element);
    // The cache is written from a const method without a lock, so calls must not overlap between
    // threads.
    KnownPlace &known = knownPlaces[static_cast<std::size_t>(element)];
    if (!known.valid || known.at.left != now.left || known.at.top != now.top
        || known.at.width != now.width || known.at.height != now.height) {
        known = {now, pixelRect(now), true};
    }
    return known.place;
}

QRect FieldPlaces::labelRect(int element) const
{
    return definedRect(stage->element(element));
}

QRect FieldPlaces::deviceRect(const QRect &pixels) const
{
    // At scale 1.5, layout pixel 0 gets device pixels 0 to 1 and layout pixel 1 gets only 2.
    const auto edge = [this](int at) {
        return qRound(at * ratio);
    };
    return QRect(QPoint(edge(pixels.left()), edge(pixels.top())),
                 QPoint(edge(pixels.right() + 1) - 1, edge(pixels.bottom() + 1) - 1));
}

QRegion FieldPlaces::devicePixels(const QRegion &layout) const
{
    QRegion device;
    for (const QRect &r : layout)
        device += deviceRect(r);
    return device;
}

QRegion FieldPlaces::repaintArea(const QRegion &changed) const
{
    if (wholePixels)
        return changed;
    // Two device pixels or more, however small the scale.
    const int margin = qCeil(2 / ratio);
    QRegion area;
    for (const QRect &r : changed)
        area += r.adjusted(-margin, -margin, margin, margin).intersected(field);
    return area;
}

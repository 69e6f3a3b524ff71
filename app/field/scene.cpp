#include "scene.h"

#include "field/labeltext.h"
#include "gameconstants.h"
#include "look/artwork.h"
#include "look/painterratio.h"
#include "look/typeface.h"
#include "stagewindow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Beyond this many pixels from the field a box cannot show on any screen; clamping there keeps
// the conversion to int well defined for any stored position.
constexpr double FarPixels = 1 << 24;

// Below one device pixel a layout pixel, where the painter stops at one, the scene's painters
// are given the ratio's scale themselves, so that every drawing lands on the device pixels it
// has at that ratio.
void keepRatio(QPainter &painter, qreal ratio)
{
    if (ratio >= 1 || !PainterRatio::stopsAtOne())
        return;
    const QTransform device = painter.deviceTransform();
    painter.setWorldTransform(device * QTransform::fromScale(ratio, ratio) * device.inverted()
                              * painter.worldTransform());
}

// Every layer is opaque: without an alpha channel Qt copies it into the next layer and the
// window's backing store instead of blending it pixel by pixel.
QImage blankImage(const QSize &size, qreal ratio, const QColor &fill)
{
    QImage image(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(fill);
    return image;
}

// A picture box's look: its back colour, then its picture at the top-left. Boxes of the same
// size, colour and picture (a fleet's ships) share one image.
QImage boxImage(const QSize &size, qreal ratio, Colour back, ImageId picture)
{
    using Look = std::tuple<int, int, qreal, Colour, ImageId>;
    static std::map<Look, QImage> looks;
    QImage &box = looks[Look(size.width(), size.height(), ratio, back, picture)];
    if (!box.isNull())
        return box;
    box = blankImage(size, ratio, Typeface::colour(back));
    if (picture != ImageId::None) {
        // Below one device pixel a pixel the picture shrinks to its place's device size, each
        // device pixel showing one of the picture's pixels it meets: nothing is blended.
        QPainter p(&box);
        keepRatio(p, ratio);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QImage &drawn = Artwork::image(picture);
        p.drawImage(QRect(QPoint(0, 0), drawn.size()), drawn);
    }
    return box;
}

// True when the two rectangles share a pixel. Written out here, where a tick asks it of every
// pair of its drawings: Qt's own test is a call into its library each time.
bool meets(const QRect &a, const QRect &b)
{
    return !a.isEmpty() && !b.isEmpty() && a.left() <= b.right() && b.left() <= a.right()
            && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// True when the region covers the whole rectangle. A region's rectangles never overlap, so
// their parts inside it add up to its area exactly where they cover it.
bool covers(const QRegion &region, const QRect &rect)
{
    qint64 area = 0;
    for (const QRect &r : region) {
        const qint64 width
                = std::min(r.right(), rect.right()) - std::max(r.left(), rect.left()) + 1;
        const qint64 height
                = std::min(r.bottom(), rect.bottom()) - std::max(r.top(), rect.top()) + 1;
        if (width > 0 && height > 0)
            area += width * height;
    }
    return area == qint64(rect.width()) * rect.height();
}

} // namespace

bool Scene::Drawing::subtract(const QRegion &covered, const QRect &coveredBounds)
{
    if (!meets(coveredBounds, bounds))
        return false;
    if (shape.isEmpty() && covers(covered, bounds))
        return true;
    shape = clip().subtracted(covered);
    bounds = shape.boundingRect();
    clipped = true;
    if (shape.rectCount() == 1)
        shape = QRegion();
    return bounds.isEmpty();
}

Scene::Scene(const StageWindow &window, qreal devicePixelRatio, Keeps keeps)
    : stage(window), ratio(devicePixelRatio), wholePixels(ratio == std::floor(ratio)), keeps(keeps)
{
    const StageDefinition &def = window.definition();
    field = QRect(0, 0, qRound(def.clientWidth / TwipsPerPixel),
                  qRound(def.clientHeight / TwipsPerPixel));
    back = Typeface::colour(def.back);
    boxImages.resize(static_cast<std::size_t>(window.count()));
    knownPlaces.resize(static_cast<std::size_t>(window.count()));
    for (int i = window.count() - 1; i >= 0; --i) {
        const Element &e = window.element(i);
        if (e.kind != ElementKind::Line && e.kind != ElementKind::Label)
            continue;
        SurfaceItem item;
        item.element = i;
        if (e.kind == ElementKind::Line) {
            item.from = QPoint(pixelOf(e.from.x), pixelOf(e.from.y));
            item.to = QPoint(pixelOf(e.to.x), pixelOf(e.to.y));
            item.covers = QRect(item.from, item.to).normalized();
            item.text = Typeface::colour(Colour::WindowText);
        } else {
            item.covers = labelRect(i);
            item.back = Typeface::colour(e.back);
            item.text = Typeface::colour(e.text);
            item.font = Typeface::font(e.font);
        }
        surfaceItems.push_back(item);
    }
    for (int i = 0; i < window.count(); ++i) {
        if (window.element(i).kind == ElementKind::PictureBox)
            pictureBoxes.push_back(i);
    }
    makeImages();
    compose(field);
}

Scene::~Scene() = default;

void Scene::setDevicePixelRatio(qreal devicePixelRatio, Keeps keeping)
{
    closeBatch();
    ratio = devicePixelRatio;
    wholePixels = ratio == std::floor(ratio);
    keeps = keeping;
    kept.clear();
    unpainted.clear();
    makeImages();
    compose(field);
}

void Scene::makeImages()
{
    for (int i = 0; i < stage.count(); ++i) {
        const Element &e = stage.element(i);
        if (keeps == Keeps::UnderButtons && e.kind == ElementKind::Button) {
            const QRect under = labelRect(i).intersected(field);
            if (!under.isEmpty())
                kept.push_back({under, blankImage(under.size(), ratio, back), nullptr});
        }
        if (e.kind != ElementKind::PictureBox)
            continue;
        const QSize size(qRound(e.width / TwipsPerPixel), qRound(e.height / TwipsPerPixel));
        boxImages[static_cast<std::size_t>(i)] = boxImage(size, ratio, e.back, e.image);
    }
    if (keeps == Keeps::Everything)
        kept.push_back({field, blankImage(field.size(), ratio, back), nullptr});
}

const QImage &Scene::canvas() const
{
    Q_ASSERT(keeps == Keeps::Everything);
    return kept.back().pixels;
}

int Scene::pixelOf(float twips)
{
    double p = std::floor(static_cast<double>(twips) / TwipsPerPixel);
    if (!(p > -FarPixels))
        p = -FarPixels;
    if (p > FarPixels)
        p = FarPixels;
    return static_cast<int>(p);
}

QRect Scene::pixelRect(const Sprite &box)
{
    return QRect(pixelOf(box.left), pixelOf(box.top), qRound(box.width / TwipsPerPixel),
                 qRound(box.height / TwipsPerPixel));
}

QRect Scene::spriteRect(int element) const
{
    // A tick asks for every box's place once for each strip it composes, and most boxes have
    // not moved since the last time.
    const Sprite now = stage.sprite(element);
    KnownPlace &known = knownPlaces[static_cast<std::size_t>(element)];
    if (!known.valid || known.at.left != now.left || known.at.top != now.top
        || known.at.width != now.width || known.at.height != now.height) {
        known = {now, pixelRect(now), true};
    }
    return known.place;
}

QRect Scene::labelRect(int element) const
{
    const Element &e = stage.element(element);
    return pixelRect({e.left, e.top, e.width, e.height});
}

void Scene::openBatch()
{
    batching = true;
}

void Scene::closeBatch()
{
    batching = false;
    for (Kept &k : kept)
        k.batch.reset();
}

void Scene::keep(const Drawing &drawing)
{
    for (Kept &k : kept) {
        if (!meets(drawing.bounds, k.where))
            continue;
        auto draw = [&](QPainter &painter) {
            painter.save();
            painter.translate(-k.where.topLeft());
            replay(painter, drawing, k.where);
            painter.restore();
        };
        if (!batching) {
            QPainter painter(&k.pixels);
            keepRatio(painter, ratio);
            draw(painter);
            continue;
        }
        if (!k.batch) {
            k.batch = std::make_unique<QPainter>(&k.pixels);
            keepRatio(*k.batch, ratio);
        }
        draw(*k.batch);
    }
}

void Scene::record(Drawing &&drawing)
{
    keep(drawing);
    if (keeps == Keeps::Everything)
        return;
    // What this drawing covers, the earlier ones no longer need to paint: held drawings stay
    // as few as the places they cover, however long the window waits for its next paint
    // (minimised, say).
    const QRegion covered = drawing.clip();
    std::erase_if(unpainted,
                  [&](Drawing &earlier) { return earlier.subtract(covered, drawing.bounds); });
    unpainted.push_back(std::move(drawing));
}

QRect Scene::deviceRect(const QRect &pixels) const
{
    const auto edge = [this](int at) {
        return qRound(at * ratio);
    };
    return QRect(QPoint(edge(pixels.left()), edge(pixels.top())),
                 QPoint(edge(pixels.right() + 1) - 1, edge(pixels.bottom() + 1) - 1));
}

QRegion Scene::repaintArea(const QRegion &changed) const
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

void Scene::replay(QPainter &painter, const Drawing &drawing, const QRect &onto) const
{
    if (wholePixels) {
        if (drawing.clipped) {
            // A rectangle clips far cheaper than a region.
            if (drawing.shape.isEmpty())
                painter.setClipRect(drawing.bounds, Qt::IntersectClip);
            else
                painter.setClipRegion(drawing.shape, Qt::IntersectClip);
        }
        drawWithin(painter, drawing, onto);
        return;
    }
    // At a fractional scale a box's image is a device pixel wider or taller than its place
    // where the place's edges round apart, and Qt rounds a clip's width apart from its left:
    // the clip and every box go to the device pixels of their places, counted here, so that
    // what a box covered is exactly what its place, or any strip of the field that holds it,
    // covers when it is drawn again.
    const QTransform world = painter.worldTransform();
    const QTransform devicePixels = QTransform::fromScale(1 / ratio, 1 / ratio) * world;
    painter.setWorldTransform(devicePixels);
    if (drawing.shape.isEmpty()) {
        painter.setClipRect(deviceRect(drawing.bounds), Qt::IntersectClip);
    } else {
        QRegion device;
        for (const QRect &r : drawing.shape)
            device += deviceRect(r);
        painter.setClipRegion(device, Qt::IntersectClip);
    }
    if (drawing.surface) {
        // Qt rounds a filled rectangle's edges that fall midway between device pixels the
        // other way.
        painter.fillRect(deviceRect(drawing.bounds), back);
        painter.setWorldTransform(world);
        drawSurface(painter, drawing.bounds.intersected(onto), drawing.lines);
        painter.setWorldTransform(devicePixels);
    }
    for (const Placed &box : drawing.boxes) {
        const QRect device = deviceRect(box.place);
        painter.drawImage(device, boxImages[static_cast<std::size_t>(box.element)],
                          QRect(QPoint(0, 0), device.size()));
    }
    painter.setWorldTransform(world);
}

void Scene::drawWithin(QPainter &painter, const Drawing &drawing, const QRect &onto) const
{
    if (drawing.surface) {
        painter.fillRect(drawing.bounds, back);
        if (drawing.items)
            drawSurface(painter, drawing.bounds.intersected(onto), drawing.lines);
    }
    for (const Placed &box : drawing.boxes)
        painter.drawImage(box.place.topLeft(), boxImages[static_cast<std::size_t>(box.element)]);
}

void Scene::paintComposed(QPainter &painter, const QRegion &region)
{
    painter.save();
    for (const QRect &r : region) {
        const QRect area = r.intersected(field);
        if (area.isEmpty())
            continue;
        // Clipped to one rectangle, Qt copies a box's rows and fills a strip row by row, where
        // under the region's many it composes them pixel by pixel.
        painter.setClipRect(area, Qt::ReplaceClip);
        drawWithin(painter, composition(area, {}), field);
    }
    painter.restore();
}

QRect Scene::drawSprite(int element)
{
    const QRect place = spriteRect(element).intersected(field);
    if (place.isEmpty())
        return {};
    Drawing drawing;
    drawing.bounds = place;
    for (int front : pictureBoxes) {
        if (front == element)
            break;
        const QRect over = spriteRect(front).intersected(place);
        if (!over.isEmpty() && drawing.subtract(QRegion(over), over))
            return place;
    }
    drawing.boxes.push_back({element, spriteRect(element)});
    // Unless a box in front covers part of it, the box draws its own place and nothing else
    // of the field.
    drawing.clipped = !wholePixels || !drawing.shape.isEmpty() || drawing.bounds != place;
    record(std::move(drawing));
    return place;
}

QRegion Scene::shownPart(int element) const
{
    const QRect place = spriteRect(element).intersected(field);
    QRegion shown(place);
    for (int front : pictureBoxes) {
        if (front == element || shown.isEmpty())
            break;
        const QRect over = spriteRect(front);
        if (meets(over, place))
            shown -= over;
    }
    return shown;
}

QRegion Scene::devicePixels(const QRegion &layout) const
{
    QRegion device;
    for (const QRect &r : layout)
        device += deviceRect(r);
    return device;
}

void Scene::composeAfresh(const QRegion &changed)
{
    for (const QRect &r : changed) {
        const QRect area = r.intersected(field);
        if (std::any_of(kept.begin(), kept.end(),
                        [&](const Kept &k) { return meets(area, k.where); }))
            keep(composition(area, {}));
    }
    if (keeps == Keeps::UnderButtons)
        afresh = changed.intersected(field);
}

void Scene::holdUnshown()
{
    for (const QRect &r : std::exchange(afresh, QRegion()))
        compose(r);
}

Scene::Drawing Scene::composition(const QRect &bounds, const QRegion &shape)
{
    Drawing drawing;
    drawing.bounds = bounds;
    drawing.shape = shape;
    drawing.surface = true;
    // A strip that meets no label, line or box is the back colour alone.
    bool beyond = !wholePixels || !shape.isEmpty();
    for (std::size_t i = 0; i < surfaceItems.size(); ++i) {
        SurfaceItem &item = surfaceItems[i];
        if (!meets(item.covers, bounds))
            continue;
        beyond = true;
        drawing.items = true;
        if (stage.element(item.element).kind == ElementKind::Label)
            drawing.lines.emplace_back(i, linesOf(item));
    }
    for (auto it = pictureBoxes.rbegin(); it != pictureBoxes.rend(); ++it) {
        const QRect place = spriteRect(*it);
        if (!meets(place, bounds))
            continue;
        beyond = beyond || !bounds.contains(place.intersected(field));
        drawing.boxes.push_back({*it, place});
    }
    drawing.clipped = beyond;
    return drawing;
}

void Scene::compose(const QRect &area)
{
    const QRect clip = area.intersected(field);
    if (clip.isEmpty())
        return;
    record(composition(clip, {}));
}

void Scene::copyKept(QPainter &painter, const Kept &from, const QRegion &region) const
{
    // The kept pixels go onto the device pixels one to one, from the device pixel nearest to
    // where they begin. Qt clips a paint to its region's device pixels, counted from the
    // window's origin, where the field's own origin may fall inside a device pixel, and Qt's
    // Wayland backing store has cleared those pixels: at a fractional scale each rectangle is
    // copied a device pixel wider on every side, and the clip keeps what Qt repaints, however
    // it rounded it.
    const QTransform toDevice = painter.deviceTransform();
    const QPointF begins = toDevice.map(QPointF(from.where.topLeft()));
    const QPoint at(qRound(begins.x()), qRound(begins.y()));
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(at.x(), at.y()) * toDevice.inverted()
                              * painter.worldTransform());
    const int margin = wholePixels ? 0 : 1;
    for (const QRect &r : region) {
        const QRect source = QRectF(QPointF(r.topLeft() - from.where.topLeft()) * ratio,
                                    QSizeF(r.size()) * ratio)
                                     .toAlignedRect()
                                     .adjusted(-margin, -margin, margin, margin)
                                     .intersected(from.pixels.rect());
        painter.drawImage(source, from.pixels, source);
    }
    painter.restore();
}

void Scene::paint(QPainter &painter, const QRegion &region, bool storeHolds)
{
    keepRatio(painter, ratio);
    if (keeps == Keeps::Everything) {
        copyKept(painter, kept.back(), region);
        return;
    }
    const QRect regionBounds = region.boundingRect();
    // Right after a tick nothing the field shows waits to be drawn, nor was left behind on
    // purpose (no shot flies while ticks run): the whole paint is composed afresh.
    if (!afresh.isEmpty()) {
        paintComposed(painter, region);
        afresh -= region;
        std::erase_if(unpainted,
                      [&](Drawing &drawing) { return drawing.subtract(region, regionBounds); });
        return;
    }
    // Where Qt asks for more than was drawn, the backing store holds the field's last drawn
    // pixels, except under the buttons, which it painted over them.
    const auto asked = [&](QRegion part) {
        for (const Drawing &drawing : unpainted) {
            if (drawing.bounds.intersects(part.boundingRect()))
                part -= drawing.clip();
        }
        return part;
    };
    if (!storeHolds) {
        paintComposed(painter, asked(region));
    } else {
        const QRect within = region.boundingRect();
        for (const Kept &k : kept) {
            if (within.intersects(k.where))
                copyKept(painter, k, asked(region.intersected(k.where)));
        }
    }
    // The paint is clipped to its region already; a drawing it does not wholly cover keeps
    // the rest for the next paint.
    std::erase_if(unpainted, [&](Drawing &drawing) {
        if (drawing.clipped) {
            painter.save();
            replay(painter, drawing, field);
            painter.restore();
        } else {
            replay(painter, drawing, field);
        }
        return drawing.subtract(region, regionBounds);
    });
}

void Scene::paintElsewhere(QPainter &painter, const QRegion &region)
{
    keepRatio(painter, ratio);
    if (keeps == Keeps::Everything)
        copyKept(painter, kept.back(), region);
    else
        paintComposed(painter, region);
}

const QStringList &Scene::linesOf(SurfaceItem &label)
{
    const std::string &utf8 = stage.caption(label.element);
    const QString caption = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (!label.laidOut || caption != label.caption) {
        label.laidOut = true;
        label.caption = caption;
        label.lines = LabelText::lines(caption, label.font, label.covers.width());
    }
    return label.lines;
}

void Scene::drawSurface(QPainter &painter, const QRect &clip,
                        const std::vector<std::pair<std::size_t, QStringList>> &lines) const
{
    auto label = lines.begin();
    for (std::size_t i = 0; i < surfaceItems.size(); ++i) {
        const SurfaceItem &item = surfaceItems[i];
        if (!meets(item.covers, clip))
            continue;
        if (stage.element(item.element).kind == ElementKind::Line) {
            // Below one device pixel a pixel a line keeps the width of one device pixel, solid,
            // where half of one would be blended into the back colour.
            painter.setPen(QPen(item.text, ratio < 1 ? 1 / ratio : 1));
            // Through the pixels' centres, so that at any scale the line covers the same
            // layout pixels as at one device pixel a pixel, not half of the row above.
            const QPointF centre(0.5, 0.5);
            painter.drawLine(QPointF(item.from) + centre, QPointF(item.to) + centre);
            continue;
        }
        // The drawing took the lines of every label its clip meets.
        while (label != lines.end() && label->first < i)
            ++label;
        Q_ASSERT(label != lines.end() && label->first == i);
        const QRect &box = item.covers;
        painter.save();
        // The painter is clipped to the drawing already: a label's own clip is its box alone,
        // so that it covers the same device pixels however the field is cut into drawings.
        painter.setClipRect(box, Qt::IntersectClip);
        painter.fillRect(box, item.back);
        painter.setPen(item.text);
        painter.setFont(item.font);
        const QFontMetricsF metrics(item.font);
        qreal baseline = box.top() + metrics.ascent();
        for (const QString &line : label->second) {
            if (baseline - metrics.ascent() >= box.bottom() + 1)
                break;
            painter.drawText(QPointF(box.left(), baseline), line);
            baseline += metrics.lineSpacing();
        }
        painter.restore();
    }
}

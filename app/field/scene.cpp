#include "scene.h"

#include "look/painterratio.h"
#include "stageview.h"

#include <algorithm>
#include <utility>

Scene::Scene(const StageView &stage, qreal devicePixelRatio, KeptPixels keeping)
    : stage(stage), fieldPlaces(stage, devicePixelRatio), fieldComposer(stage, fieldPlaces),
      keptPixels(keeping)
{
    makeKeptImages();
}

Scene::~Scene() = default;

void Scene::setDevicePixelRatio(qreal devicePixelRatio, KeptPixels keeping)
{
    endSharedPainters();
    fieldPlaces = FieldPlaces(stage, devicePixelRatio);
    keptPixels = keeping;
    keptImages.clear();
    unpainted.clear();
    fieldComposer.rescale();
    makeKeptImages();
}

void Scene::makeKeptImages()
{
    const qreal ratio = fieldPlaces.devicePixelRatio();
    const QRect field = fieldPlaces.bounds();
    const QColor back = fieldComposer.backColour();
    if (keptPixels == KeptPixels::UnderButtons) {
        for (int i = 0; i < stage.count(); ++i) {
            if (stage.element(i).kind != ElementKind::Button)
                continue;
            const QRect under = fieldPlaces.labelRect(i).intersected(field);
            if (!under.isEmpty())
                keptImages.push_back(
                        {under, FieldComposer::blankImage(under.size(), ratio, back), nullptr});
        }
    } else {
        keptImages.push_back(
                {field, FieldComposer::blankImage(field.size(), ratio, back), nullptr});
    }
    compose(field);
}

const QImage &Scene::canvas() const
{
    Q_ASSERT(keptPixels == KeptPixels::All);
    return keptImages.back().pixels;
}

void Scene::endSharedPainters()
{
    sharingPainters = false;
    for (KeptImage &k : keptImages)
        k.shared.reset();
}

void Scene::drawIntoKept(const Drawing &drawing)
{
    const qreal ratio = fieldPlaces.devicePixelRatio();
    for (KeptImage &k : keptImages) {
        if (!FieldPlaces::meets(drawing.bounds, k.where))
            continue;
        auto draw = [&](QPainter &painter) {
            painter.save();
            painter.translate(-k.where.topLeft());
            fieldComposer.replay(painter, drawing, k.where);
            painter.restore();
        };
        if (!sharingPainters) {
            QPainter painter(&k.pixels);
            PainterRatio::applyScale(painter, ratio);
            draw(painter);
            continue;
        }
        if (!k.shared) {
            k.shared = std::make_unique<QPainter>(&k.pixels);
            PainterRatio::applyScale(*k.shared, ratio);
        }
        draw(*k.shared);
    }
}

void Scene::record(Drawing &&drawing)
{
    drawIntoKept(drawing);
    if (keptPixels == KeptPixels::All)
        return;
    // What this drawing covers, the earlier ones no longer need to paint: held drawings stay
    // as few as the places they cover, however long the window waits for its next paint
    // (minimised, say).
    const QRegion covered = drawing.clip();
    std::erase_if(unpainted,
                  [&](Drawing &earlier) { return earlier.subtract(covered, drawing.bounds); });
    unpainted.push_back(std::move(drawing));
}

QRect Scene::drawSprite(int element)
{
    const QRect place = fieldPlaces.spriteRect(element).intersected(fieldPlaces.bounds());
    if (place.isEmpty())
        return {};
    Drawing drawing = fieldComposer.box(element, place);
    if (!drawing.bounds.isEmpty())
        record(std::move(drawing));
    return place;
}

void Scene::compose(const QRect &area)
{
    const QRect clip = area.intersected(fieldPlaces.bounds());
    if (clip.isEmpty())
        return;
    record(fieldComposer.composition(clip));
}

void Scene::showAfresh(const QRegion &changed,
                       const std::function<void(const QRegion &repaint)> &paintNow)
{
    // Into the kept pixels at once, each of the many small rectangles on one shared painter;
    // they are read only once the paint has begun.
    sharingPainters = true;
    for (const QRect &r : changed) {
        const QRect area = r.intersected(fieldPlaces.bounds());
        if (std::any_of(keptImages.begin(), keptImages.end(),
                        [&](const KeptImage &k) { return FieldPlaces::meets(area, k.where); }))
            drawIntoKept(fieldComposer.composition(area));
    }
    endSharedPainters();
    if (keptPixels == KeptPixels::UnderButtons)
        afresh = changed.intersected(fieldPlaces.bounds());
    paintNow(fieldPlaces.repaintArea(changed));
    for (const QRect &r : std::exchange(afresh, QRegion()))
        compose(r);
}

void Scene::copyKept(QPainter &painter, const KeptImage &from, const QRegion &region) const
{
    // The kept pixels go onto the device pixels one to one, from the device pixel nearest to
    // where they begin. Qt clips a paint to its region's device pixels, counted from the
    // window's origin, where the field's own origin may fall inside a device pixel, and Qt's
    // Wayland backing store has cleared those pixels: at a fractional scale each rectangle is
    // copied a device pixel wider on every side, and the clip keeps what Qt repaints, however
    // it rounded it.
    const qreal ratio = fieldPlaces.devicePixelRatio();
    const QTransform toDevice = painter.deviceTransform();
    const QPointF begins = toDevice.map(QPointF(from.where.topLeft()));
    const QPoint at(qRound(begins.x()), qRound(begins.y()));
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(at.x(), at.y()) * toDevice.inverted()
                              * painter.worldTransform());
    const int margin = fieldPlaces.isWholeScale() ? 0 : 1;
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
    PainterRatio::applyScale(painter, fieldPlaces.devicePixelRatio());
    if (keptPixels == KeptPixels::All) {
        copyKept(painter, keptImages.back(), region);
        return;
    }
    const QRect regionBounds = region.boundingRect();
    // Right after a tick nothing the field shows waits to be drawn, nor was left behind on
    // purpose (no shot flies while ticks run): the whole paint is composed afresh.
    if (!afresh.isEmpty()) {
        fieldComposer.paintComposed(painter, region);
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
        fieldComposer.paintComposed(painter, asked(region));
    } else {
        const QRect within = region.boundingRect();
        for (const KeptImage &k : keptImages) {
            if (within.intersects(k.where))
                copyKept(painter, k, asked(region.intersected(k.where)));
        }
    }
    // The paint is clipped to its region already; a drawing it does not wholly cover keeps
    // the rest for the next paint.
    const QRect field = fieldPlaces.bounds();
    std::erase_if(unpainted, [&](Drawing &drawing) {
        if (drawing.clipped) {
            painter.save();
            fieldComposer.replay(painter, drawing, field);
            painter.restore();
        } else {
            fieldComposer.replay(painter, drawing, field);
        }
        return drawing.subtract(region, regionBounds);
    });
}

void Scene::paintElsewhere(QPainter &painter, const QRegion &region)
{
    PainterRatio::applyScale(painter, fieldPlaces.devicePixelRatio());
    if (keptPixels == KeptPixels::All)
        copyKept(painter, keptImages.back(), region);
    else
        fieldComposer.paintComposed(painter, region);
}

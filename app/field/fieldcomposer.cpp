#include "fieldcomposer.h"

#include "field/fieldplaces.h"
#include "field/labeltext.h"
#include "look/artwork.h"
#include "look/definitiontext.h"
#include "look/painterratio.h"
#include "look/typeface.h"
#include "stageview.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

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

bool FieldComposer::Drawing::subtract(const QRegion &covered, const QRect &coveredBounds)
{
    if (!FieldPlaces::meets(coveredBounds, bounds))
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

FieldComposer::FieldComposer(const StageView &stage, const FieldPlaces &places)
    : stage(stage), places(places), back(Typeface::colour(stage.definition().back)),
      looks(static_cast<std::size_t>(stage.count()))
{
    for (int i = stage.count() - 1; i >= 0; --i) {
        const Element &e = stage.element(i);
        if (e.kind != ElementKind::Line && e.kind != ElementKind::Label)
            continue;
        SurfaceItem item;
        item.element = i;
        if (e.kind == ElementKind::Line) {
            item.from = QPoint(FieldPlaces::pixelOf(e.from.x), FieldPlaces::pixelOf(e.from.y));
            item.to = QPoint(FieldPlaces::pixelOf(e.to.x), FieldPlaces::pixelOf(e.to.y));
            item.covers = QRect(item.from, item.to).normalized();
            item.text = Typeface::colour(Colour::WindowText);
        } else {
            item.covers = FieldPlaces::definedRect(e);
            item.back = Typeface::colour(e.back);
            item.text = Typeface::colour(e.text);
            item.font = Typeface::font(e.font);
        }
        surfaceItems.push_back(item);
    }
    for (int i = 0; i < stage.count(); ++i) {
        if (stage.element(i).kind == ElementKind::PictureBox)
            pictureBoxes.push_back(i);
    }
    rescale();
}

QImage FieldComposer::blankImage(const QSize &size, qreal ratio, const QColor &fill)
{
    QImage image(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(fill);
    return image;
}

void FieldComposer::rescale()
{
    looksMade.clear();
    for (int i : pictureBoxes) {
        const Element &e = stage.element(i);
        const QSize size(qRound(e.width / TwipsPerPixel), qRound(e.height / TwipsPerPixel));
        looks[static_cast<std::size_t>(i)] = lookOf(size, e.back, e.image);
    }
}

QImage FieldComposer::lookOf(const QSize &size, Colour boxBack, ImageId picture)
{
    QImage &box = looksMade[{size.width(), size.height(), boxBack, picture}];
    if (!box.isNull())
        return box;
    const qreal ratio = places.devicePixelRatio();
    box = blankImage(size, ratio, Typeface::colour(boxBack));
    if (picture != ImageId::None) {
        // At scales below 1 the picture shrinks to its place's device size, each device pixel
        // showing one of the picture's pixels it meets: nothing is blended.
        QPainter p(&box);
        PainterRatio::applyScale(p, ratio);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QImage &drawn = Artwork::image(picture);
        p.drawImage(QRect(QPoint(0, 0), drawn.size()), drawn);
    }
    return box;
}

FieldComposer::Drawing FieldComposer::box(int element, const QRect &place) const
{
    Drawing drawing;
    drawing.bounds = place;
    for (int front : pictureBoxes) {
        if (front == element)
            break;
        const QRect over = places.spriteRect(front).intersected(place);
        if (!over.isEmpty() && drawing.subtract(QRegion(over), over))
            return {};
    }
    drawing.boxes.push_back({element, places.spriteRect(element)});
    // Unless a box in front covers part of it, the box draws its own place and nothing else
    // of the field.
    drawing.clipped = !places.isWholeScale() || !drawing.shape.isEmpty() || drawing.bounds != place;
    return drawing;
}

QRegion FieldComposer::shownPart(int element) const
{
    const QRect place = places.spriteRect(element).intersected(places.bounds());
    QRegion shown(place);
    for (int front : pictureBoxes) {
        if (front == element || shown.isEmpty())
            break;
        const QRect over = places.spriteRect(front);
        if (FieldPlaces::meets(over, place))
            shown -= over;
    }
    return shown;
}

FieldComposer::Drawing FieldComposer::composition(const QRect &bounds, const QRegion &shape)
{
    Drawing drawing;
    drawing.bounds = bounds;
    drawing.shape = shape;
    drawing.surface = true;
    // A strip that meets no label, line or box is the back colour alone.
    bool beyond = !places.isWholeScale() || !shape.isEmpty();
    for (std::size_t i = 0; i < surfaceItems.size(); ++i) {
        SurfaceItem &item = surfaceItems[i];
        if (!FieldPlaces::meets(item.covers, bounds))
            continue;
        beyond = true;
        drawing.items = true;
        if (stage.element(item.element).kind == ElementKind::Label)
            drawing.lines.emplace_back(i, linesOf(item));
    }
    for (auto it = pictureBoxes.rbegin(); it != pictureBoxes.rend(); ++it) {
        const QRect place = places.spriteRect(*it);
        if (!FieldPlaces::meets(place, bounds))
            continue;
        beyond = beyond || !bounds.contains(place.intersected(places.bounds()));
        drawing.boxes.push_back({*it, place});
    }
    drawing.clipped = beyond;
    return drawing;
}

void FieldComposer::replay(QPainter &painter, const Drawing &drawing, const QRect &onto) const
{
    if (places.isWholeScale()) {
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
    const qreal ratio = places.devicePixelRatio();
    const QTransform world = painter.worldTransform();
    const QTransform devicePixels = QTransform::fromScale(1 / ratio, 1 / ratio) * world;
    painter.setWorldTransform(devicePixels);
    if (drawing.shape.isEmpty())
        painter.setClipRect(places.deviceRect(drawing.bounds), Qt::IntersectClip);
    else
        painter.setClipRegion(places.devicePixels(drawing.shape), Qt::IntersectClip);
    if (drawing.surface) {
        // Qt rounds a filled rectangle's edges that fall midway between device pixels the
        // other way.
        painter.fillRect(places.deviceRect(drawing.bounds), back);
        painter.setWorldTransform(world);
        drawSurface(painter, drawing.bounds.intersected(onto), drawing.lines);
        painter.setWorldTransform(devicePixels);
    }
    for (const Placed &box : drawing.boxes) {
        const QRect device = places.deviceRect(box.place);
        painter.drawImage(device, looks[static_cast<std::size_t>(box.element)],
                          QRect(QPoint(0, 0), device.size()));
    }
    painter.setWorldTransform(world);
}

void FieldComposer::drawWithin(QPainter &painter, const Drawing &drawing, const QRect &onto) const
{
    if (drawing.surface) {
        painter.fillRect(drawing.bounds, back);
        if (drawing.items)
            drawSurface(painter, drawing.bounds.intersected(onto), drawing.lines);
    }
    for (const Placed &box : drawing.boxes)
        painter.drawImage(box.place.topLeft(), looks[static_cast<std::size_t>(box.element)]);
}

void FieldComposer::paintComposed(QPainter &painter, const QRegion &region)
{
    painter.save();
    for (const QRect &r : region) {
        const QRect area = r.intersected(places.bounds());
        if (area.isEmpty())
            continue;
        // Clipped to one rectangle, Qt copies a box's rows and fills a strip row by row, where
        // under the region's many it composes them pixel by pixel.
        painter.setClipRect(area, Qt::ReplaceClip);
        drawWithin(painter, composition(area), places.bounds());
    }
    painter.restore();
}

const QStringList &FieldComposer::linesOf(SurfaceItem &label)
{
    const QString caption = DefinitionText::toQt(stage.caption(label.element));
    if (!label.laidOut || caption != label.caption) {
        label.laidOut = true;
        label.caption = caption;
        label.lines = LabelText::lines(caption, label.font, label.covers.width());
    }
    return label.lines;
}

void FieldComposer::drawSurface(QPainter &painter, const QRect &clip,
                                const std::vector<std::pair<std::size_t, QStringList>> &lines) const
{
    const qreal ratio = places.devicePixelRatio();
    auto label = lines.begin();
    for (std::size_t i = 0; i < surfaceItems.size(); ++i) {
        const SurfaceItem &item = surfaceItems[i];
        if (!FieldPlaces::meets(item.covers, clip))
            continue;
        if (stage.element(item.element).kind == ElementKind::Line) {
            // At scales below 1 a line keeps the width of one device pixel, solid, where half
            // of one would be blended into the back colour.
            painter.setPen(QPen(item.text, ratio < 1 ? 1 / ratio : 1));
            // Through the pixels' centres, so that at any scale the line covers the same
            // layout pixels as at scale 1, not half of the row above.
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

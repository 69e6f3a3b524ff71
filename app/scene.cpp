/*
 * Draws the window's labels, lines and picture boxes and remembers what was drawn until it is
 * painted. drawSprite() and compose() turn a change into a Drawing, a clip with what is needed to
 * replay it later, and hand it to record(). That paints it into the kept images at once and,
 * unless the scene keeps everything, also holds it in a list that paint() replays and empties as
 * regions get painted. With Keeps::Everything one image of the whole field is kept, and painting
 * copies from it. Positions and captions are read when a Drawing is made, not when it is painted.
 */
#include "scene.h"

#include "artwork.h"
#include "gameconstants.h"
#include "labeltext.h"
#include "stagewindow.h"
#include "typeface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <map>
#include <tuple>

namespace {

// Beyond this many pixels from the field a box cannot show on any screen; clamping there keeps
// the conversion to int well defined for any stored position.
constexpr double FarPixels = 1 << 24;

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
        QPainter p(&box);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QImage &drawn = Artwork::image(picture);
        p.drawImage(QRect(QPoint(0, 0), drawn.size()), drawn);
    }
    return box;
}

} // namespace

Scene::Scene(const StageWindow &window, qreal devicePixelRatio, Keeps keeps)
    : stage(window), ratio(devicePixelRatio), keeps(keeps)
{
    const StageDefinition &def = window.definition();
    field = QRect(0, 0, qRound(def.clientWidth / TwipsPerPixel),
                  qRound(def.clientHeight / TwipsPerPixel));
    back = Typeface::colour(def.back);
    boxImages.resize(static_cast<std::size_t>(window.count()));
    for (int i = window.count() - 1; i >= 0; --i) {
        const Element &e = window.element(i);
        if (e.kind != ElementKind::Line && e.kind != ElementKind::Label)
            continue;
        SurfaceItem item;
        item.element = i;
        if (e.kind == ElementKind::Line) {
            item.from = QPoint(pixelOf(e.left), pixelOf(e.top));
            // For a line, width and height hold the second end point, not an extent.
            item.to = QPoint(pixelOf(e.width), pixelOf(e.height));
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
        const Element &e = window.element(i);
        if (keeps == Keeps::UnderButtons && e.kind == ElementKind::Button) {
            const QRect under = labelRect(i).intersected(field);
            if (!under.isEmpty())
                kept.push_back({under, blankImage(under.size(), ratio, back), nullptr});
        }
        if (e.kind != ElementKind::PictureBox)
            continue;
        pictureBoxes.push_back(i);
        const QSize size(qRound(e.width / TwipsPerPixel), qRound(e.height / TwipsPerPixel));
        boxImages[static_cast<std::size_t>(i)] = boxImage(size, ratio, e.back, e.image);
    }
    if (keeps == Keeps::Everything)
        kept.push_back({field, blankImage(field.size(), ratio, back), nullptr});
    compose(field);
}

Scene::~Scene() = default;

const QImage &Scene::canvas() const
{
    Q_ASSERT(keeps == Keeps::Everything);
    return kept.back().pixels;
}

int Scene::pixelOf(float twips)
{
    // Floor, not a cast, so that places left of or above the field round the same way: -0.5 gives
    // -1, where a cast would give 0.
    double p = std::floor(static_cast<double>(twips) / TwipsPerPixel);
    // Written as a negation so that NaN, for which this comparison is false, is held at the far
    // edge too instead of reaching the cast.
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
    return pixelRect(stage.sprite(element));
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

void Scene::record(Drawing &&drawing)
{
    for (Kept &k : kept) {
        if (!drawing.clip.intersects(k.where))
            continue;
        auto draw = [&](QPainter &painter) {
            painter.save();
            // A kept image starts at its own corner: with where at (40, 300), field pixel (45,
            // 310) lands on (5, 10).
            painter.translate(-k.where.topLeft());
            replay(painter, drawing);
            painter.restore();
        };
        if (!batching) {
            QPainter painter(&k.pixels);
            draw(painter);
            continue;
        }
        if (!k.batch)
            k.batch = std::make_unique<QPainter>(&k.pixels);
        draw(*k.batch);
    }
    if (keeps == Keeps::Everything)
        return;
    // What this drawing covers, the earlier ones no longer need to paint: held drawings stay
    // as few as the places they cover, however long the window waits for its next paint
    // (minimised, say).
    std::erase_if(unpainted, [&](Drawing &earlier) {
        // With an earlier clip of x 0 to 9 and a new one of 4 to 9, the earlier keeps 0 to 3. Held
        // clips thus never overlap, and the order of replay does not matter.
        earlier.clip -= drawing.clip;
        return earlier.clip.isEmpty();
    });
    unpainted.push_back(std::move(drawing));
}

void Scene::replay(QPainter &painter, const Drawing &drawing) const
{
    // Intersects with a clip the caller may have set, as paint() does, and leaves the painter
    // changed, so callers save and restore it.
    painter.setClipRegion(drawing.clip, Qt::IntersectClip);
    if (drawing.surface)
        drawSurface(painter, drawing.clip.boundingRect(), drawing.lines);
    // Uses the place stored at recording, not the present one: a shot drawn at x 10 and again at x
    // 14 before one paint still leaves its first pixels at 10 to 13.
    for (const Placed &box : drawing.boxes)
        painter.drawImage(box.at, boxImages[static_cast<std::size_t>(box.element)]);
}

QRect Scene::drawSprite(int element)
{
    const QRect place = spriteRect(element).intersected(field);
    if (place.isEmpty())
        return {};
    Drawing drawing;
    drawing.clip = QRegion(place);
    // The list runs from front to back, so the boxes met before this one are those in front, and
    // their pixels are cut out of the clip.
    for (int front : pictureBoxes) {
        if (front == element)
            break;
        const QRect over = spriteRect(front).intersected(place);
        if (!over.isEmpty())
            drawing.clip -= over;
    }
    if (drawing.clip.isEmpty())
        return place;
    // The corner is not clipped: a box at x -4 is drawn from there, so the field shows it from its
    // fifth column on.
    drawing.boxes.push_back({element, spriteRect(element).topLeft()});
    record(std::move(drawing));
    return place;
}

Scene::Drawing Scene::composition(const QRegion &clip)
{
    Drawing drawing;
    drawing.clip = clip;
    drawing.surface = true;
    const QRect bounds = clip.boundingRect();
    // One entry for each surface item, so that drawSurface() can use the same index. Labels
    // outside the bounds stay empty; a clip can only shrink later, so they are never drawn from
    // this Drawing.
    drawing.lines.resize(surfaceItems.size());
    for (std::size_t i = 0; i < surfaceItems.size(); ++i) {
        SurfaceItem &item = surfaceItems[i];
        if (stage.element(item.element).kind == ElementKind::Label
            && item.covers.intersects(bounds))
            drawing.lines[i] = linesOf(item);
    }
    for (auto it = pictureBoxes.rbegin(); it != pictureBoxes.rend(); ++it) {
        const QRect place = spriteRect(*it);
        if (place.intersects(bounds))
            drawing.boxes.push_back({*it, place.topLeft()});
    }
    return drawing;
}

void Scene::compose(const QRect &area)
{
    const QRect clip = area.intersected(field);
    if (clip.isEmpty())
        return;
    record(composition(QRegion(clip)));
}

void Scene::copyKept(QPainter &painter, const Kept &from, const QRegion &region) const
{
    for (const QRect &r : region) {
        const QRect source = r.translated(-from.where.topLeft());
        // The target is in layout pixels but the source in the image's device pixels. At ratio 2
        // with the kept image at (10, 20), a 5 by 5 piece at (12, 20) is read from (4, 0), 10 by
        // 10.
        painter.drawImage(r.topLeft(), from.pixels,
                          QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio,
                                 source.height() * ratio));
    }
}

void Scene::paint(QPainter &painter, const QRegion &region, bool storeHolds)
{
    if (keeps == Keeps::Everything) {
        copyKept(painter, kept.back(), region);
        return;
    }
    // Where Qt asks for more than was drawn, the backing store holds the field's last drawn
    // pixels, except under the buttons, which it painted over them.
    QRegion asked = region;
    for (const Drawing &drawing : unpainted)
        asked -= drawing.clip;
    if (!asked.isEmpty()) {
        if (storeHolds) {
            for (const Kept &k : kept)
                copyKept(painter, k, asked.intersected(k.where));
        } else {
            // Without the store's pixels this part is composed from the present state, so it shows
            // the boxes where they stand now, without earlier trails.
            paintAfresh(painter, asked);
        }
    }
    std::erase_if(unpainted, [&](Drawing &drawing) {
        painter.save();
        painter.setClipRegion(region);
        replay(painter, drawing);
        painter.restore();
        // Parts outside this region stay held for a later paint; a drawing goes once nothing of it
        // is left.
        drawing.clip -= region;
        return drawing.clip.isEmpty();
    });
}

// Unlike paint(), this leaves the held drawings in place, so the window's own next paint still
// gets them.
void Scene::paintElsewhere(QPainter &painter, const QRegion &region)
{
    if (keeps == Keeps::Everything)
        copyKept(painter, kept.back(), region);
    else
        paintAfresh(painter, region);
}

void Scene::paintAfresh(QPainter &painter, const QRegion &region)
{
    painter.save();
    replay(painter, composition(region.intersected(field)));
    painter.restore();
}

const QStringList &Scene::linesOf(SurfaceItem &label)
{
    const std::string &utf8 = stage.caption(label.element);
    const QString caption = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // The flag makes the first call lay out even an empty caption, which equals the stored
    // default; later calls break lines again only when the caption differs.
    if (!label.laidOut || caption != label.caption) {
        label.laidOut = true;
        label.caption = caption;
        label.lines = LabelText::lines(caption, label.font, label.covers.width());
    }
    return label.lines;
}

void Scene::drawSurface(QPainter &painter, const QRect &clip,
                        const std::vector<QStringList> &lines) const
{
    painter.fillRect(clip, back);
    for (std::size_t i = 0; i < surfaceItems.size(); ++i) {
        const SurfaceItem &item = surfaceItems[i];
        if (!item.covers.intersects(clip))
            continue;
        if (stage.element(item.element).kind == ElementKind::Line) {
            painter.setPen(QPen(item.text, 1));
            // Through the pixels' centres, so that at any scale the line covers the same
            // layout pixels as at one device pixel a pixel, not half of the row above.
            const QPointF centre(0.5, 0.5);
            painter.drawLine(QPointF(item.from) + centre, QPointF(item.to) + centre);
            continue;
        }
        const QRect &box = item.covers;
        painter.save();
        painter.setClipRect(box.intersected(clip), Qt::IntersectClip);
        painter.fillRect(box, item.back);
        painter.setPen(item.text);
        painter.setFont(item.font);
        const QFontMetricsF metrics(item.font);
        qreal baseline = box.top() + metrics.ascent();
        for (const QString &line : lines[i]) {
            if (baseline - metrics.ascent() >= box.bottom() + 1)
                break;
            painter.drawText(QPointF(box.left(), baseline), line);
            baseline += metrics.lineSpacing();
        }
        painter.restore();
    }
}

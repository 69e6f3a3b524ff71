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
#include <optional>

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

} // namespace

Scene::Scene(const StageWindow &window, qreal devicePixelRatio)
    : stage(window), ratio(devicePixelRatio)
{
    const StageDefinition &def = window.definition();
    field = QRect(0, 0, qRound(def.clientWidth / TwipsPerPixel),
                  qRound(def.clientHeight / TwipsPerPixel));
    back = Typeface::colour(def.back);
    pixels = blankImage(field.size(), ratio, back);
    boxImages.resize(static_cast<std::size_t>(window.count()));
    for (int i = window.count() - 1; i >= 0; --i) {
        const Element &e = window.element(i);
        if (e.kind != ElementKind::Line && e.kind != ElementKind::Label)
            continue;
        SurfaceItem item;
        item.element = i;
        if (e.kind == ElementKind::Line) {
            item.from = QPoint(pixelOf(e.left), pixelOf(e.top));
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
        if (e.kind != ElementKind::PictureBox)
            continue;
        pictureBoxes.push_back(i);
        const QSize size(qRound(e.width / TwipsPerPixel), qRound(e.height / TwipsPerPixel));
        QImage box = blankImage(size, ratio, Typeface::colour(e.back));
        if (e.image != ImageId::None) {
            QPainter p(&box);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            const QImage &picture = Artwork::image(e.image);
            p.drawImage(QRect(QPoint(0, 0), picture.size()), picture);
        }
        boxImages[static_cast<std::size_t>(i)] = box;
    }
    compose(field);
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
    return pixelRect(stage.sprite(element));
}

QRect Scene::labelRect(int element) const
{
    const Element &e = stage.element(element);
    return pixelRect({e.left, e.top, e.width, e.height});
}

void Scene::drawBox(QPainter &painter, int element)
{
    painter.drawImage(spriteRect(element).topLeft(), boxImages[static_cast<std::size_t>(element)]);
}

template<typename Draw> void Scene::paintCanvas(Draw &&draw)
{
    if (batch) {
        draw(*batch);
        return;
    }
    QPainter painter(&pixels);
    draw(painter);
}

void Scene::openBatch()
{
    batch = std::make_unique<QPainter>(&pixels);
}

void Scene::closeBatch()
{
    batch.reset();
}

QRect Scene::drawSprite(int element)
{
    const QRect place = spriteRect(element).intersected(field);
    if (place.isEmpty())
        return {};
    std::optional<QRegion> visible;
    for (int front : pictureBoxes) {
        if (front == element)
            break;
        const QRect over = spriteRect(front).intersected(place);
        if (!over.isEmpty()) {
            if (!visible)
                visible = QRegion(place);
            *visible -= over;
        }
    }
    paintCanvas([&](QPainter &painter) {
        if (visible)
            painter.setClipRegion(*visible);
        else
            painter.setClipRect(place);
        drawBox(painter, element);
    });
    return place;
}

void Scene::compose(const QRect &area)
{
    const QRect clip = area.intersected(field);
    if (clip.isEmpty())
        return;
    paintCanvas([&](QPainter &painter) {
        painter.setClipRect(clip);
        drawSurface(painter, clip);
        for (auto it = pictureBoxes.rbegin(); it != pictureBoxes.rend(); ++it) {
            if (spriteRect(*it).intersects(clip))
                drawBox(painter, *it);
        }
    });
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

void Scene::drawSurface(QPainter &painter, const QRect &clip)
{
    painter.fillRect(clip, back);
    for (SurfaceItem &item : surfaceItems) {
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
        painter.setClipRect(box.intersected(clip));
        painter.fillRect(box, item.back);
        painter.setPen(item.text);
        painter.setFont(item.font);
        const QFontMetricsF metrics(item.font);
        qreal baseline = box.top() + metrics.ascent();
        for (const QString &line : linesOf(item)) {
            if (baseline - metrics.ascent() >= box.bottom() + 1)
                break;
            painter.drawText(QPointF(box.left(), baseline), line);
            baseline += metrics.lineSpacing();
        }
        painter.restore();
    }
}

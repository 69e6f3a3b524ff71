#include "field.h"

#include "desktop/directpaint.h"
#include "field/paintlog.h"
#include "field/scene.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace {

// The paint log's names of the game's reasons to paint, in the order of Field::Ask.
constexpr std::array<const char *, 4> AskNames {"move", "flight step", "tick", "idle repaint"};

// How far an edge is moved, at most, in pixels: the two scales round an edge apart only where
// it falls within a hundredth of a device pixel past a half, which the next pixel's edge leaves
// at any scale but those within a few thousandths of a whole number.
constexpr int EdgeSteps = 8;
// The step to which Qt 6.4 cuts a widget's scale: scales further apart than that are not the
// same scale cut, but the window's new one that its widgets are yet to take.
constexpr qreal WidgetScaleStep = 1.0 / 65536;

} // namespace

Field::Field(Scene &scene, QWidget *parent) : QWidget(parent), scene(scene)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(scene.bounds().size());
}

void Field::paintSoon(const QRegion &region, Ask why)
{
    const QRegion whole = evenlyRounded(region);
    if (lcPaint().isDebugEnabled())
        asked[static_cast<std::size_t>(why)] += whole;
    update(whole);
}

void Field::paintNow(const QRegion &region, Ask why)
{
    const QRegion whole = evenlyRounded(region);
    if (lcPaint().isDebugEnabled())
        asked[static_cast<std::size_t>(why)] += whole;
    repaint(whole);
}

QRegion Field::evenlyRounded(const QRegion &region) const
{
    // Qt puts the window's repainted region on device pixels at the window's scale, and there
    // its Wayland backing store clears it; it clips each widget's paint to that region at the
    // widget's scale, which Qt 6.4 cuts to a 65536th. An edge that falls on half a device pixel
    // (at 1.1 every tenth pixel) the two round apart, and the device pixels between are
    // cleared and painted by no widget.
    const QWindow *handle = window()->windowHandle();
    const qreal windowScale = handle ? handle->devicePixelRatio() : devicePixelRatioF();
    const qreal widgetScale = devicePixelRatioF();
    if (windowScale == widgetScale || std::abs(windowScale - widgetScale) >= WidgetScaleStep)
        return region;
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    const auto outwards = [&](int edge, int from, int step) {
        for (int i = 0; i < EdgeSteps
             && qRound((from + edge) * windowScale) != qRound((from + edge) * widgetScale);
             ++i)
            edge += step;
        return edge;
    };
    QRegion whole;
    for (const QRect &r : region) {
        whole += QRect(
                QPoint(outwards(r.left(), origin.x(), -1), outwards(r.top(), origin.y(), -1)),
                QPoint(outwards(r.right() + 1, origin.x(), 1) - 1,
                       outwards(r.bottom() + 1, origin.y(), 1) - 1));
    }
    return whole.intersected(rect());
}

void Field::logPaint(const QRegion &region, const char *store)
{
    QString line
            = QStringLiteral("%1 paint %2 (%3)")
                      .arg(window()->objectName(), PaintLog::rects(region), QLatin1String(store));
    QRegion byQt = region;
    for (std::size_t why = 0; why < asked.size(); ++why) {
        const QRegion part = asked[why].intersected(region);
        asked[why] -= region;
        byQt -= part;
        if (!part.isEmpty())
            line += QStringLiteral("; asked, %1: %2")
                            .arg(QLatin1String(AskNames[why]), PaintLog::rects(part));
    }
    if (!byQt.isEmpty())
        line += QStringLiteral("; by Qt: %1").arg(PaintLog::rects(byQt));
    qCDebug(lcPaint).noquote() << line;
}

void Field::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A display whose pixels Qt cannot draw (one of 8-bit colours) leaves it without a paint
    // engine, and there is nothing to paint into.
    if (!painter.isActive())
        return;
    QBackingStore *store = window()->backingStore();
    // grab() and render() paint elsewhere, into an image of their own.
    if (!store || painter.paintEngine()->paintDevice() != store->paintDevice()) {
        qCDebug(lcPaint).noquote()
                << window()->objectName() << "paint elsewhere" << PaintLog::rects(event->region());
        scene.paintElsewhere(painter, event->region());
        return;
    }
    const Store now {store, store->size(), devicePixelRatioF()};
    if (lcPaint().isDebugEnabled())
        logPaint(event->region(), now == held ? "store holds the field" : "store holds nothing");
    if (directPaint)
        directPaint->giveWay();
    scene.paint(painter, event->region(), now == held);
    if (event->region().contains(rect()))
        held = now;
    // Where Qt repaints by itself (a button's new look) an edge may lie where the two scales
    // round it apart: the window paints the field there again, a pixel wider.
    const QRegion whole = evenlyRounded(event->region());
    if (whole != event->region())
        update(whole);
}

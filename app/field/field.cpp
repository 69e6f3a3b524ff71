#include "field.h"

#include "desktop/directpaint.h"
#include "field/paintlog.h"
#include "field/scene.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The paint log's names of the game's reasons to paint, in the order of Field::Ask.
constexpr std::array<const char *, 4> AskNames {"move", "flight step", "tick", "idle repaint"};

} // namespace

Field::Field(Scene &scene, QWidget *parent) : QWidget(parent), scene(scene)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(scene.bounds().size());
}

void Field::paintSoon(const QRegion &region, Ask why)
{
    if (lcPaint().isDebugEnabled())
        asked[static_cast<std::size_t>(why)] += region;
    update(region);
}

void Field::paintNow(const QRegion &region, Ask why)
{
    if (lcPaint().isDebugEnabled())
        asked[static_cast<std::size_t>(why)] += region;
    repaint(region);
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
}

#include "repaintledger.h"

#include "field/field.h"
#include "field/idlescheduler.h"
#include "field/scene.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace {

// A screen that tells no refresh rate is taken to show this many frames a second.
constexpr qreal FallbackRefreshRate = 60;
constexpr qreal NanosecondsPerSecond = 1e9;

// The part of a box's old place that its new place does not cover. Boxes move along one axis
// at a time (ships and the launcher sideways, the shot upwards), which leaves one strip; the
// new place itself is drawn as the box moves.
QRect uncovered(const QRect &old, const QRect &now)
{
    if (now.contains(old))
        return {};
    if (old.size() != now.size() || !old.intersects(now))
        return old;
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

} // namespace

RepaintLedger::RepaintLedger(Scene &scene, Field *field, int elementCount)
    : pixels(scene), area(field), swept(static_cast<std::size_t>(elementCount)),
      // Qt's Wayland backing store copies the whole window into another buffer for each paint
      // while the compositor holds the one it was last sent.
      wholeWindowFlush(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{ }

void RepaintLedger::spriteMoved(int element, const Sprite &before)
{
    const QRect was = Scene::pixelRect(before);
    // A move of less than a pixel leaves the box on the pixels that show it; if something has
    // been drawn since the box was, a refresh of it must draw it again.
    if (was == pixels.spriteRect(element)) {
        if (freshlyDrawn != element)
            freshlyDrawn = -1;
        return;
    }
    freshlyDrawn = element;
    const QRect old = uncovered(was, pixels.spriteRect(element)).intersected(pixels.bounds());
    if (!old.isEmpty()) {
        QRect &trail = swept[static_cast<std::size_t>(element)];
        if (trail.isNull())
            sweptElements.push_back(element);
        trail = trail.united(old);
        IdleScheduler::instance().wake();
    }
    const QRect now = pixels.drawSprite(element);
    if (now.isEmpty())
        return;
    if (ticking)
        tickShown += now;
    else
        area->paintSoon(pixels.repaintArea(now), Field::Ask::Move);
}

void RepaintLedger::refresh(int element)
{
    // A flight's refresh follows its move at once: the box is already drawn at its place.
    const QRect now = freshlyDrawn == element
            ? pixels.spriteRect(element).intersected(pixels.bounds())
            : pixels.drawSprite(element);
    if (now.isEmpty())
        return;
    // Where showing a paint costs a copy of the whole window, a flight's refreshes within one
    // frame of the screen's wait for the first refresh after it, or for the loop after the
    // flight: the screen could not show them sooner, and the scene holds what they drew.
    if (wholeWindowFlush && shown.isValid() && shown.nsecsElapsed() < framePeriod()) {
        area->paintSoon(pixels.repaintArea(now), Field::Ask::FlightStep);
        return;
    }
    area->paintNow(pixels.repaintArea(now), Field::Ask::FlightStep);
    shown.start();
}

qint64 RepaintLedger::framePeriod() const
{
    const qreal rate = area->screen() ? area->screen()->refreshRate() : 0;
    return qint64(NanosecondsPerSecond / (rate > 0 ? rate : FallbackRefreshRate));
}

void RepaintLedger::captionChanged(int element)
{
    marked += pixels.labelRect(element).intersected(pixels.bounds());
    IdleScheduler::instance().wake();
}

QRegion RepaintLedger::composeUncovered()
{
    QRegion region = std::exchange(marked, QRegion());
    for (int element : sweptElements)
        region += std::exchange(swept[static_cast<std::size_t>(element)], QRect());
    sweptElements.clear();
    if (region.isEmpty())
        return region;
    freshlyDrawn = -1;
    for (const QRect &r : region)
        pixels.compose(r);
    return region;
}

bool RepaintLedger::paintUncovered()
{
    const QRegion region = composeUncovered();
    if (region.isEmpty())
        return false;
    area->paintSoon(pixels.repaintArea(region), Field::Ask::IdleRepaint);
    return true;
}

bool RepaintLedger::paintPending() const
{
    return !sweptElements.empty() || !marked.isEmpty();
}

void RepaintLedger::beginTick()
{
    ticking = true;
    pixels.openBatch();
}

void RepaintLedger::endTick()
{
    ticking = false;
    // Ticks run only while the loop is idle, and the tick's handler has returned: the ships'
    // new places and what they uncovered are painted now, in one paint of the window.
    const QRegion region = std::exchange(tickShown, QRegion()) + composeUncovered();
    pixels.closeBatch();
    if (!region.isEmpty())
        area->paintNow(pixels.repaintArea(region), Field::Ask::Tick);
}

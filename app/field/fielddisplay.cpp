#include "fielddisplay.h"

#include "desktop/directpaint.h"
#include "drifttick.h"
#include "field/field.h"
#include "loop/idlescheduler.h"
#include "stagewindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <utility>

namespace {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The scale of the screen the window opens on, until it is shown at another.
qreal screenRatio(const QWidget *window)
{
    return window->screen() ? window->screen()->devicePixelRatio() : 1.0;
}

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

FieldDisplay::FieldDisplay(StageWindow &stage, IdleScheduler &scheduler, QWidget *window)
    : stage(stage), scheduler(scheduler),
      pixels(stage, screenRatio(window), keepsFor(screenRatio(window))),
      area(new Field(pixels, window)), clock(stage, scheduler), direct(DirectPaint::forField(area)),
      swept(static_cast<std::size_t>(stage.count()))
{
    area->setDirectPaint(direct.get());
    area->installEventFilter(this);
    scheduler.add(this);
}

FieldDisplay::~FieldDisplay()
{
    stop();
}

Scene::Keeps FieldDisplay::keepsFor(qreal devicePixelRatio)
{
    // Qt's Wayland backing store clears whatever it repaints, and repaints the whole window
    // when it is shown again: the scene keeps every pixel there. X11's keeps its pixels. At a
    // fractional scale the field's origin falls inside a device pixel, where text drawn in
    // place gets other edges than text drawn into an image and copied: the scene keeps every
    // pixel there too.
    const bool whole = devicePixelRatio == std::floor(devicePixelRatio);
    return onWayland() || !whole ? Scene::Keeps::Everything : Scene::Keeps::UnderButtons;
}

qreal FieldDisplay::windowRatio() const
{
    const QWindow *handle = area->window()->windowHandle();
    return handle ? handle->devicePixelRatio() : area->devicePixelRatioF();
}

bool FieldDisplay::isShownAtNewScale() const
{
    return windowRatio() != pixels.devicePixelRatio();
}

bool FieldDisplay::eventFilter(QObject *watched, QEvent *event)
{
    // Shown at another scale than the scene's: moved to another screen, or the screen's scale
    // changed (or the window opened on another screen than the one it was made for). The way
    // of keeping the pixels is picked afresh for it.
    if (watched == area && event->type() == QEvent::Paint && isShownAtNewScale()) {
        const qreal ratio = windowRatio();
        pixels.setDevicePixelRatio(ratio, keepsFor(ratio));
    }
    return QObject::eventFilter(watched, event);
}

void FieldDisplay::stop()
{
    clock.stop();
    if (attached) {
        scheduler.remove(this);
        attached = false;
    }
}

void FieldDisplay::setInterval(int milliseconds)
{
    clock.setInterval(milliseconds);
}

void FieldDisplay::spriteMoved(int element, const Sprite &before)
{
    const QRect was = Scene::pixelRect(before);
    // A move of less than a pixel leaves the box on the pixels that show it; if something has
    // been drawn since the box was, a refresh of it must draw it again.
    if (was == pixels.spriteRect(element)) {
        if (freshlyDrawn != element)
            freshlyDrawn = -1;
        return;
    }
    // A tick's moves are composed afresh where the ships stood and now stand, once all of
    // them have moved.
    if (ticking) {
        freshlyDrawn = -1;
        const QRect now = pixels.spriteRect(element);
        // A sideways step: the two places make one rectangle.
        if (now.top() == was.top() && now.size() == was.size() && now.intersects(was)) {
            tickChanged += now.united(was).intersected(pixels.bounds());
        } else {
            tickChanged += was.intersected(pixels.bounds());
            tickChanged += now.intersected(pixels.bounds());
        }
        return;
    }
    freshlyDrawn = element;
    const QRect old = uncovered(was, pixels.spriteRect(element)).intersected(pixels.bounds());
    if (!old.isEmpty()) {
        QRect &trail = swept[static_cast<std::size_t>(element)];
        if (trail.isNull())
            sweptElements.push_back(element);
        trail = trail.united(old);
        scheduler.wake();
    }
    const QRect now = pixels.drawSprite(element);
    if (!now.isEmpty())
        area->paintSoon(pixels.repaintArea(now), Field::Ask::Move);
}

void FieldDisplay::refresh(int element)
{
    // A flight's refresh follows its move at once: the box is already drawn at its place.
    const QRect now = freshlyDrawn == element
            ? pixels.spriteRect(element).intersected(pixels.bounds())
            : pixels.drawSprite(element);
    // Shown directly, the step waits, as its move asked, for the window's next paint, which
    // brings the window's own pixels up to what the screen shows. A step with nothing to show
    // (the box wholly behind one in front, or outside the field) is waited for all the same,
    // so that the shot climbs at one pace.
    if (!showDirectly(element) && !now.isEmpty())
        area->paintNow(pixels.repaintArea(now), Field::Ask::FlightStep);
}

bool FieldDisplay::showDirectly(int element)
{
    if (!direct)
        return false;
    // The buttons lie in front of every picture box; they stand where the window was built
    // with them, for the life of the window.
    if (!buttonsFound) {
        for (const QObject *child : area->children()) {
            const auto *widget = qobject_cast<const QWidget *>(child);
            if (widget && !widget->geometry().isEmpty())
                buttons += widget->geometry();
        }
        buttonsFound = true;
    }
    QRegion shown = pixels.shownPart(element);
    if (shown.boundingRect().intersects(buttons.boundingRect()))
        shown -= buttons;
    return direct->show(pixels.look(element), pixels.deviceCorner(element),
                        pixels.devicePixels(shown));
}

void FieldDisplay::captionChanged(int element)
{
    marked += pixels.labelRect(element).intersected(pixels.bounds());
    scheduler.wake();
}

QRegion FieldDisplay::takeUncovered()
{
    QRegion region = std::exchange(marked, QRegion());
    for (int element : sweptElements)
        region += std::exchange(swept[static_cast<std::size_t>(element)], QRect());
    sweptElements.clear();
    if (!region.isEmpty())
        freshlyDrawn = -1;
    return region;
}

bool FieldDisplay::paintUncovered()
{
    const QRegion region = takeUncovered();
    if (region.isEmpty())
        return false;
    for (const QRect &r : region)
        pixels.compose(r);
    area->paintSoon(pixels.repaintArea(region), Field::Ask::IdleRepaint);
    return true;
}

bool FieldDisplay::paintPending() const
{
    return !sweptElements.empty() || !marked.isEmpty();
}

void FieldDisplay::runTick()
{
    clock.takeDue();
    // Between the two, the moves are collected.
    ticking = true;
    DriftTick::run(stage);
    ticking = false;
    // Ticks run only while the loop is idle, and the tick's handler has returned: the ships'
    // old and new places and every strip left since the last paint are painted now, in one
    // paint of the window. No shot flies while ticks run, and nothing the field shows waits to
    // be drawn: the paint composes its region afresh.
    const QRegion region = std::exchange(tickChanged, QRegion()) + takeUncovered();
    if (!region.isEmpty()) {
        pixels.openBatch();
        pixels.composeAfresh(region);
        pixels.closeBatch();
        area->paintNow(pixels.repaintArea(region), Field::Ask::Tick);
        pixels.holdUnshown();
    }
    emit ticked();
}

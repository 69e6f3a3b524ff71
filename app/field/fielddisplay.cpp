#include "fielddisplay.h"

#include "desktop/directpaint.h"
#include "field/field.h"
#include "loop/idlescheduler.h"
#include "stageview.h"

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

} // namespace

FieldDisplay::FieldDisplay(const StageView &stage, IdleScheduler &scheduler, QWidget *window)
    : scheduler(scheduler), window(window),
      fieldScene(stage, screenRatio(window), keptPixelsFor(screenRatio(window))),
      fieldWidget(new Field(fieldScene, window)), clock(stage, scheduler),
      direct(DirectPaint::forField(fieldWidget)), swept(static_cast<std::size_t>(stage.count()))
{
    fieldWidget->setDirectPaint(direct.get());
    fieldWidget->installEventFilter(this);
    window->installEventFilter(this);
}

FieldDisplay::~FieldDisplay()
{
    stop();
}

Scene::KeptPixels FieldDisplay::keptPixelsFor(qreal devicePixelRatio)
{
    // Qt's Wayland backing store clears whatever it repaints, and repaints the whole window
    // when it is shown again: the scene keeps every pixel there. X11's keeps its pixels. At a
    // fractional scale the field's origin falls inside a device pixel, where text drawn in
    // place gets other edges than text drawn into an image and copied: the scene keeps every
    // pixel there too.
    const bool whole = devicePixelRatio == std::floor(devicePixelRatio);
    return onWayland() || !whole ? Scene::KeptPixels::All : Scene::KeptPixels::UnderButtons;
}

qreal FieldDisplay::windowRatio() const
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->devicePixelRatio() : fieldWidget->devicePixelRatioF();
}

bool FieldDisplay::isShownAtNewScale() const
{
    return windowRatio() != fieldScene.devicePixelRatio();
}

bool FieldDisplay::eventFilter(QObject *watched, QEvent *event)
{
    // Every paint at a new scale paints the whole window, buttons and menus too. Where the
    // compositor first shows the window on an output whose scale changed since the window was
    // made, Qt 6.4 takes that scale, and a new buffer that holds nothing, and asks for no
    // paint: the next paint would fill only what it was asked for, and leave the rest black.
    // Each paint of the window passes here, the field's at once too (Qt sends that request at
    // once). The field paints every pixel it covers, so the window's own update leaves it out.
    if (watched == window && event->type() == QEvent::UpdateRequest && isShownAtNewScale()) {
        window->update();
        fieldWidget->update();
    }
    // Shown at another scale than the scene's: moved to another screen, or the screen's scale
    // changed (or the window opened on another screen than the one it was made for). The way
    // of keeping the pixels is picked afresh for it.
    if (watched == fieldWidget && event->type() == QEvent::Paint && isShownAtNewScale()) {
        const qreal ratio = windowRatio();
        fieldScene.setDevicePixelRatio(ratio, keptPixelsFor(ratio));
    }
    return QObject::eventFilter(watched, event);
}

void FieldDisplay::stop()
{
    clock.stop();
}

void FieldDisplay::setInterval(int milliseconds)
{
    clock.setInterval(milliseconds);
}

void FieldDisplay::spriteMoved(int element, const Sprite &before)
{
    const FieldPlaces &at = fieldScene.places();
    const QRect was = FieldPlaces::pixelRect(before);
    // A move of less than a pixel leaves the box on the pixels that show it; if something has
    // been drawn since the box was, a refresh of it must draw it again.
    if (was == at.spriteRect(element)) {
        if (freshlyDrawn != element)
            freshlyDrawn = -1;
        return;
    }
    freshlyDrawn = element;
    const QRect old = FieldPlaces::uncovered(was, at.spriteRect(element)).intersected(at.bounds());
    if (!old.isEmpty()) {
        QRect &trail = swept[static_cast<std::size_t>(element)];
        if (trail.isNull())
            sweptElements.push_back(element);
        trail = trail.united(old);
        scheduler.wake();
    }
    const QRect now = fieldScene.drawSprite(element);
    if (!now.isEmpty())
        fieldWidget->paintSoon(at.repaintArea(now), Field::Ask::Move);
}

void FieldDisplay::refresh(int element)
{
    const FieldPlaces &at = fieldScene.places();
    // A flight's refresh follows its move at once: the box is already drawn at its place.
    const QRect now = freshlyDrawn == element ? at.spriteRect(element).intersected(at.bounds())
                                              : fieldScene.drawSprite(element);
    // Shown directly, the step waits, as its move asked, for the window's next paint, which
    // brings the window's own pixels up to what the screen shows. A step with nothing to show
    // (the box wholly behind one in front, or outside the field) is waited for all the same,
    // so that the shot climbs at one pace.
    if (!showDirectly(element) && !now.isEmpty())
        fieldWidget->paintNow(at.repaintArea(now), Field::Ask::FlightStep);
}

bool FieldDisplay::showDirectly(int element)
{
    if (!direct)
        return false;
    // The buttons lie in front of every picture box; they stand where the window was built
    // with them, for the life of the window.
    if (!buttonsFound) {
        for (const QObject *child : fieldWidget->children()) {
            const auto *widget = qobject_cast<const QWidget *>(child);
            if (widget && !widget->geometry().isEmpty())
                buttons += widget->geometry();
        }
        buttonsFound = true;
    }
    const FieldComposer &composer = fieldScene.composer();
    QRegion shown = composer.shownPart(element);
    if (shown.boundingRect().intersects(buttons.boundingRect()))
        shown -= buttons;
    const FieldPlaces &at = fieldScene.places();
    return direct->show(composer.look(element), at.deviceCorner(element), at.devicePixels(shown));
}

void FieldDisplay::captionChanged(int element)
{
    const FieldPlaces &at = fieldScene.places();
    marked += at.labelRect(element).intersected(at.bounds());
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
        fieldScene.compose(r);
    fieldWidget->paintSoon(fieldScene.places().repaintArea(region), Field::Ask::IdleRepaint);
    return true;
}

bool FieldDisplay::paintPending() const
{
    return !sweptElements.empty() || !marked.isEmpty();
}

void FieldDisplay::showTick(const std::vector<Move> &moves)
{
    const QRect field = fieldScene.bounds();
    QRegion changed; // the ships' old and new places
    for (const Move &move : moves) {
        const QRect was = FieldPlaces::pixelRect(move.before);
        const QRect now = FieldPlaces::pixelRect(move.after);
        // A move of less than a pixel leaves the box on the pixels that show it.
        if (was == now) {
            if (freshlyDrawn != move.element)
                freshlyDrawn = -1;
            continue;
        }
        freshlyDrawn = -1;
        // A sideways step: the two places make one rectangle.
        if (now.top() == was.top() && now.size() == was.size() && now.intersects(was)) {
            changed += now.united(was).intersected(field);
        } else {
            changed += was.intersected(field);
            changed += now.intersected(field);
        }
    }
    // Ticks run only while the loop is idle, and the tick's handler has returned: the ships'
    // old and new places and every strip left since the last paint are painted now, in one
    // paint of the window. No shot flies while ticks run, and nothing the field shows waits to
    // be drawn: the paint composes its region afresh.
    const QRegion region = changed + takeUncovered();
    if (!region.isEmpty()) {
        fieldScene.showAfresh(region, [this](const QRegion &repaint) {
            fieldWidget->paintNow(repaint, Field::Ask::Tick);
        });
    }
}

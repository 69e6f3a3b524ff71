#include "field.h"

#include "fieldaccessible.h"
#include "scene.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

Field::Field(Scene &scene, QWidget *parent) : QWidget(parent), scene(scene)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(scene.bounds().size());
    FieldAccessible::install();
}

void Field::paintEvent(QPaintEvent *event)
{
    // Shown at another scale than the scene's: moved to another screen, or the screen's scale
    // changed (or the window opened on another screen than the one it was made for).
    if (devicePixelRatioF() != scene.devicePixelRatio())
        scene.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(this);
    QBackingStore *store = window()->backingStore();
    // grab() and render() paint elsewhere, into an image of their own.
    if (!store || painter.paintEngine()->paintDevice() != store->paintDevice()) {
        scene.paintElsewhere(painter, event->region());
        return;
    }
    const Store now {store, store->size(), devicePixelRatioF()};
    scene.paint(painter, event->region(), now == held);
    if (event->region().contains(rect()))
        held = now;
}

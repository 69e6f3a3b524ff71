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
    QPainter painter(this);
    // A display whose pixels Qt cannot draw (one of 8-bit colours) leaves it without a paint
    // engine, and there is nothing to paint into.
    if (!painter.isActive())
        return;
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

#include "field.h"

#include "fieldaccessible.h"
#include "scene.h"

#include <QPaintEvent>
#include <QPainter>

Field::Field(const Scene &scene, QWidget *parent) : QWidget(parent), scene(scene)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(scene.bounds().size());
    FieldAccessible::install();
}

void Field::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QImage &pixels = scene.canvas();
    const qreal ratio = pixels.devicePixelRatio();
    for (const QRect &r : event->region()) {
        painter.drawImage(
                r.topLeft(), pixels,
                QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    }
}

#include "painterratio.h"

#include <QImage>
#include <QPainter>

bool PainterRatio::stopsAtOne()
{
    // Two layout pixels cover the probe's far device pixel only where the painter stops at one:
    // at scale 0.5 they do not reach it.
    static const bool stops = [] {
        QImage probe(2, 2, QImage::Format_RGB32);
        probe.setDevicePixelRatio(0.5);
        probe.fill(Qt::white);
        QPainter painter(&probe);
        painter.fillRect(QRect(0, 0, 2, 2), Qt::black);
        painter.end();
        return probe.pixel(1, 1) == qRgb(0, 0, 0);
    }();
    return stops;
}

void PainterRatio::applyScale(QPainter &painter, qreal ratio)
{
    if (ratio >= 1 || !stopsAtOne())
        return;
    const QTransform device = painter.deviceTransform();
    painter.setWorldTransform(device * QTransform::fromScale(ratio, ratio) * device.inverted()
                              * painter.worldTransform());
}

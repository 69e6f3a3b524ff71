#pragma once

#include "desktop/directpaint.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

// A flight's steps on a surface of their own: a sub-surface of the window over the field,
// which shows only what the flight drew (transparent elsewhere, the buttons included) and
// takes no input. Each step copies into a buffer the compositor gave back only what changed
// since that buffer was last shown, attaches it, damages the step's pixels, commits and waits
// for a round trip: one commit a step, as a plain client makes it. When the window next paints
// the field, the sub-surface is emptied in the same commit as that paint.
class WaylandDirectPaint : public DirectPaint
{
public:
    explicit WaylandDirectPaint(QWidget *field);
    ~WaylandDirectPaint() override;

    bool show(const QImage &look, const QPoint &lookAt, const QRegion &places) override;
    void giveWay() override;

    struct Connection;

private:
    QPointer<QWidget> field;
    std::unique_ptr<Connection> w;
};

#pragma once

#include "desktop/directpaint.h"

#include <QPointer>
#include <QWidget>

#include <vector>

struct xcb_connection_t;

// A flight's step put straight into the field's X window: one PutImage of the step's pixels
// and one round trip, written to the server together, on a connection of the steps' own.
class X11DirectPaint : public DirectPaint
{
public:
    explicit X11DirectPaint(QWidget *field);
    ~X11DirectPaint() override;

    bool show(const QImage &look, const QPoint &lookAt, const QRegion &places) override;

private:
    // Whether the window's pixels are the look's as they are (24 or 32 bits of depth, each
    // pixel 32 bits, in the order Qt's images hold them); made once for each X window.
    bool takesLookPixels(unsigned window);
    // Whether Qt has sent any request since the last step.
    bool hasQtSentSince();

    QPointer<QWidget> field;
    xcb_connection_t *qt; // Qt's own
    xcb_connection_t *own = nullptr; // the steps'

    unsigned window = 0; // the X window the graphics context was made for
    unsigned context = 0; // on the steps' connection
    unsigned qtContext = 0; // on Qt's
    int depth = 0;
    bool usable = false;
    unsigned qtSequence = 0; // the number of Qt's latest request the last step saw
    std::vector<std::uint32_t> rows; // one rectangle's pixels, row after row
};

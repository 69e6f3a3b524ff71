#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <memory>

class QWidget;

// Shows a flight's steps on the screen at once, past the window's backing store: each step's
// pixels reach the display server, and the server has taken them, before the next step is
// made, in one request and one wait as a plain client of the server makes them. Qt's own paint
// of a step costs a round trip before it may draw over its last put on X11, and on Wayland a
// copy of the whole window into another buffer while the compositor holds the last.
//
// What is shown here is also drawn in the scene, and the field asks Qt to paint it as usual:
// Qt's next paint of the field brings the window's own pixels up to what the screen shows.
class DirectPaint
{
public:
    virtual ~DirectPaint();

    // The way for a field (a child widget of a top-level window) on this platform; none where
    // Qt's own paint is the only way (the offscreen platform).
    static std::unique_ptr<DirectPaint> forField(QWidget *field);

    // Puts the look's pixels at the given places of the field, in the field's device pixels,
    // the look's top-left pixel at lookAt, and returns once the display server has them. False
    // where it cannot now (the window not shown, its device pixels not lined up with the
    // field's, a server that holds every buffer): the caller paints the step through Qt.
    virtual bool show(const QImage &look, const QPoint &lookAt, const QRegion &places) = 0;

    // Qt is about to paint the field on the window (its backing store, then the screen), and
    // has been asked to paint everything shown here since the last time: what is shown here
    // gives way to that paint in the same update of the screen.
    virtual void giveWay() { }
};

#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Keeps a game window, whose size never changes, in its normal state and at its size whatever
// the desktop asks of it, asking back once each state or size the desktop puts it in (one
// that holds on to it keeps it), and brings it back from minimised when the game opens it
// again.
class WindowStateGuard : public QObject
{
    Q_OBJECT

public:
    // Watches the window's states from now on; the window must have been shown.
    explicit WindowStateGuard(QWidget *window);

    // Un-minimised, in front of the others and active.
    void bringToFront();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stateChanged(Qt::WindowState state);
    void resized(QSize size);

    QWidget *window;
    bool wayland = false;
    // Wayland reports no minimised state: a minimise request is the only sign of it.
    bool minimisedUnseen = false;
    // The window was resized from outside and asked back to its size, with no answer yet.
    bool takingBack = false;
    // The whole-screen states the server last reported the window in, and those of them it
    // has been asked to leave since it put the window there.
    Qt::WindowStates reportedStates;
    Qt::WindowStates askedToLeave;
};

#include "windowstateguard.h"

#include "desktop/compositortoplevel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// The game's windows have one size, so maximised and full screen have nothing to show.
//
// Every desktop treats the requests differently. Openbox maps a maximise to nothing (its
// allowed actions leave it out for a window of one size) but does make the window full
// screen, on a program's request or its own. GNOME's compositor sets the maximised state and
// keeps the size. Weston answers with a configure for the whole screen, and when Qt 6.4 draws
// the window at its fixed size instead, weston ends the connection with a protocol error: the
// whole game dies. Qt 6.4's own title bar on Wayland (weston, GNOME) draws a maximise button
// whatever the window's flags say, so the request cannot be kept from being made.
//
// So the guard takes every such request back at once. On Wayland it sends the matching
// "unset" on the same toplevel before Qt's next flush: the compositor reads both requests
// together and never configures the window for the other state (weston and GNOME's
// compositor both send their configure only once they have read what the client sent). On
// X11 Qt's own request to leave the state follows in the next pass of the event loop, and the
// window manager puts the window back where it was. Either way the window keeps its size and
// place, and its field stays just as it was.
//
// A kiosk compositor (cage) maximises every window and answers each "unset" with the same
// state again: taking it back every time would be a loop of configures that never ends. So
// the guard asks once for each time the compositor puts the window in a state; if the
// compositor still holds it there, the window stays in that state at its own size, shown as
// the compositor shows any window of one size.
//
// The size is the window's own on X11 only as long as the window manager says so: fluxbox,
// icewm and i3 carry out another program's resize request (`xdotool windowsize`) whatever the
// window's size hints say, and with no window manager the server does it at once. The guard
// asks for the window's size back, once for each such resize: a window manager that answers
// the request with its own size again keeps it, and is not fought. On Wayland only the
// compositor sizes a window, and Qt keeps a fixed size there by itself.
namespace {

constexpr Qt::WindowStates WholeScreen = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

WindowStateGuard::WindowStateGuard(QWidget *window)
    : QObject(window), window(window),
      wayland(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{
    connect(window->windowHandle(), &QWindow::windowStateChanged, this,
            &WindowStateGuard::stateChanged);
    window->installEventFilter(this);
    window->windowHandle()->installEventFilter(this);
}

void WindowStateGuard::stateChanged(Qt::WindowState state)
{
    if (state == Qt::WindowMinimized) {
        minimisedUnseen = wayland;
        return;
    }
    if (!(WholeScreen & state) || (reportedStates & askedToLeave & state))
        return;
    askedToLeave |= state;
    if (wayland)
        CompositorToplevel::leave(window->windowHandle(), state);
    // Qt's own bookkeeping of the state, once the request that set it has returned.
    QTimer::singleShot(0, window, [w = window] {
        if (w->windowState() & WholeScreen)
            w->setWindowState(w->windowState() & ~WholeScreen);
        // A title bar's button sets the state on the platform window alone.
        if (QWindow *handle = w->windowHandle(); handle->windowStates() & WholeScreen)
            handle->setWindowStates(handle->windowStates() & ~WholeScreen);
    });
}

void WindowStateGuard::resized(QSize size)
{
    // The window's one size: its minimum and its maximum.
    const QSize own = window->minimumSize();
    if (wayland || size == own) {
        takingBack = false;
        return;
    }
    if (takingBack)
        return;
    takingBack = true;
    QTimer::singleShot(0, window, [w = window, own] {
        // In a state that fills the screen, the state's take-back restores the size.
        if (!(w->windowState() & WholeScreen) && w->size() != own)
            w->resize(own);
    });
}

bool WindowStateGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The server's own report (Qt's state-change signal follows it): a state it has only now
    // put the window in may be asked back once again.
    if (event->type() == QEvent::WindowStateChange && event->spontaneous()
        && watched == window->windowHandle()) {
        const Qt::WindowStates states = window->windowHandle()->windowStates() & WholeScreen;
        askedToLeave &= states & reportedStates;
        reportedStates = states;
    }
    // Active again: the compositor has brought it back by itself (from a dock, say).
    if (event->type() == QEvent::WindowActivate)
        minimisedUnseen = false;
    // The window's own resize events are the sizes the server reports; the widget's follow
    // Qt's requests too.
    if (event->type() == QEvent::Resize && watched == window->windowHandle())
        resized(static_cast<QResizeEvent *>(event)->size());
    return QObject::eventFilter(watched, event);
}

void WindowStateGuard::bringToFront()
{
    if (window->isMinimized()) {
        // X11: leaving the minimised state maps the window again; the window manager restores
        // it, and the activation below, which waits for the window to be mapped, runs.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    } else if (minimisedUnseen) {
        // Weston 10 has no request to leave minimised and no activation protocol: a window
        // shown again is a new toplevel, which every compositor maps normal and in front.
        // Its widgets, and with them the game, are the same; the place of a window on Wayland
        // is the compositor's in any case.
        minimisedUnseen = false;
        window->hide();
        window->show();
    }
    window->raise();
    window->activateWindow();
}

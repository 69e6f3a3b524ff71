/*
 * Sends pointer motion, clicks and key presses through the XTest extension on a private
 * connection, which stays null when no server can be opened.
 */
#include "xtestinput.h"

#include <thread>

// After Qt's headers: X11's headers define KeyPress as a number.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestInput::XTestInput() : display(XOpenDisplay(nullptr)) { }

XTestInput::~XTestInput()
{
    if (display)
        XCloseDisplay(display);
}

void XTestInput::moveTo(QPoint global)
{
    if (display)
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), 0);
}

void XTestInput::click(std::chrono::milliseconds held)
{
    if (!display)
        return;
    XTestFakeButtonEvent(display, 1, True, 0);
    // The sync hands the press to the server before the sleep, so that the hold lies between press
    // and release.
    if (held.count() > 0) {
        XSync(display, False);
        std::this_thread::sleep_for(held);
    }
    XTestFakeButtonEvent(display, 1, False, 0);
}

void XTestInput::typeInto(WId window)
{
    if (!display)
        return;
    const KeyCode a = XKeysymToKeycode(display, XK_a);
    // Key events go to the focused window, so the focus change comes first.
    XSetInputFocus(display, Window(window), RevertToParent, CurrentTime);
    XSync(display, False);
    XTestFakeKeyEvent(display, a, True, 0);
    XTestFakeKeyEvent(display, a, False, 0);
    XSync(display, False);
}

void XTestInput::sync()
{
    if (display)
        XSync(display, False);
}

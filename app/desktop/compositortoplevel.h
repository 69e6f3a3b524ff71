#pragma once

#include <Qt>

class QWindow;

// Speaks to the Wayland compositor about a window's toplevel directly, for the one request Qt
// 6.4 does not send: leaving a state Qt itself has only just asked for.
class CompositorToplevel
{
public:
    // Asks the compositor to take the window out of the maximised or full-screen state, in
    // the same flush as the request that put it there; false where that cannot be asked.
    static bool leave(QWindow *window, Qt::WindowState state);
};

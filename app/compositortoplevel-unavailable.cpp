#include "compositortoplevel.h"

// Built where Qt's platform headers are not installed: the request cannot be made, and a
// compositor as strict as weston may end the game when a window of it is maximised.
bool CompositorToplevel::leave(QWindow *, Qt::WindowState)
{
    return false;
}

/*
 * Shifts launcher and shot through the window's setters, which keeps their distance; if either is
 * absent, nothing moves and zeros come back.
 */
#include "launchermovement.h"

#include "stagewindow.h"

MoveResult LauncherMovement::run(StageWindow &window, int step)
{
    const int launcher = window.launcher();
    const int shot = window.shot();
    if (launcher < 0 || shot < 0)
        return {};
    const float d = static_cast<float>(step);
    window.setLeft(launcher, window.sprite(launcher).left + d);
    window.setLeft(shot, window.sprite(shot).left + d);
    return {window.sprite(launcher).left, window.sprite(shot).left};
}

/*
 * Runs a whole shot in one blocking loop: move, repaint, test, and on a hit the reaction, then the
 * return to the launcher. The step must be positive, or the top never falls to 0.
 */
#include "shotflight.h"

#include "gameconstants.h"
#include "hitreaction.h"
#include "stagewindow.h"

bool ShotFlight::hits(float x, float y, float left, float top, float width, float height)
{
    const float bottom = top + height;
    const float right = left + width;
    return y > top && y < bottom && x > left && x < right;
}

FlightResult ShotFlight::run(StageWindow &window, int step)
{
    const int shot = window.shot();
    const int target = window.liveTarget();
    const float s = static_cast<float>(step);
    FlightResult result;
    if (shot < 0 || target < 0 || window.launcher() < 0)
        return result;
    while (window.sprite(shot).top > 0) {
        window.setTop(shot, window.sprite(shot).top - s);
        window.refresh(shot);
        ++result.steps;
        const Sprite missile = window.sprite(shot);
        const float x = missile.left + ShotOffsetX;
        const float y = missile.top;
        result.lastTop = y;
        result.testX = x;
        const Sprite ship = window.sprite(target);
        // The ship is tested by a single point, not by the shot's box: a shot at left 3820 tests x
        // 3920.
        if (hits(x, y, ship.left, ship.top, ship.width, ship.height)) {
            result.hit = true;
            HitReaction::run(window);
            break;
        }
    }
    // Reached after a miss too. After a hit it waits for HitReaction, including any message box.
    const Sprite base = window.sprite(window.launcher());
    window.setLeft(shot, base.left + ShotOffsetX);
    window.setTop(shot, base.top);
    return result;
}

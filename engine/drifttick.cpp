/*
 * Moves every ship before testing any for a wrap, so the test and the returned bits describe
 * positions after the whole step.
 */
#include "drifttick.h"

#include "gameconstants.h"
#include "stagewindow.h"

TickResult DriftTick::run(StageWindow &window)
{
    const auto &table = window.drifters();
    for (const auto &ship : table)
        window.setLeft(ship.element, window.sprite(ship.element).left + ship.velocity);
    TickResult result;
    std::uint32_t bit = 1;
    for (const auto &ship : table) {
        const Sprite box = window.sprite(ship.element);
        const float right = box.left + box.width;
        // For a ship 2175 wide, left -2175 gives right edge 0 and stays; -2176 wraps.
        if (right < 0) {
            window.setLeft(ship.element, TargetWrapLeft);
            result.wrapped |= bit;
        }
        bit <<= 1;
    }
    return result;
}

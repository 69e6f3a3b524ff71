#pragma once

class StageWindow;

// A hit of the live ship: the beep, the ship's jump to TargetHitLeft, then the stage's reward.
class HitReaction
{
public:
    static void run(StageWindow &window);
};

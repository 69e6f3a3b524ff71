#pragma once

class StageWindow;

struct MoveResult
{
    float launcherLeft = 0;
    float shotLeft = 0;
};

// A move button: the launcher and the shot shift together by the signed step, with no limit
// at either edge; the tops stay.
class LauncherMovement
{
public:
    static MoveResult run(StageWindow &window, int step);
};

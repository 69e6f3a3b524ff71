#pragma once

#include <cstdint>

class StageWindow;

struct TickResult
{
    std::uint32_t wrapped = 0; // bit i set: drift entry i was put at TargetWrapLeft
};

// One tick of a window's drift clock: every ship of the drift table moves by its velocity,
// then each one whose right edge lies left of the field comes back at TargetWrapLeft.
class DriftTick
{
public:
    static TickResult run(StageWindow &window);
};

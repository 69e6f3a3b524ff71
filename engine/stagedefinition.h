#pragma once

#include "element.h"
#include "gameconstants.h"

#include <span>
#include <string_view>

struct MenuItem
{
    std::string_view name {};
    std::string_view caption {};
    Binding click {};
};

struct Menu
{
    std::string_view name {};
    std::string_view title {};
    std::span<const MenuItem> items {};
};

// Where the client area's top-left corner goes on the screen, in twips, unless the window
// opens wherever the window manager puts new windows.
struct Placement
{
    bool byWindowManager = false;
    float left = 0;
    float top = 0;
};

// One moving ship and its velocity in twips per tick; negative moves left.
struct DriftEntry
{
    std::string_view ship {};
    int velocity = 0;
};

enum class RewardKind { None, Scoreboard, MessageBox };

// What a hit does beyond the beep and the live ship's jump to TargetHitLeft. An empty caption
// of a message box stands for the application title.
struct HitReward
{
    RewardKind kind = RewardKind::None;
    int points = 0;
    std::string_view message {};
    std::string_view caption {};
};

// The plain-data record a window is built from. The title window uses it too; it has no drift
// clock, so its load interval is 0.
struct StageDefinition
{
    FormId id {};
    std::string_view name {};
    std::string_view caption {};
    Colour back = Colour::CaptionText;
    float clientWidth = 0;
    float clientHeight = 0;
    Placement placement {};
    std::span<const Menu> menu {};
    std::span<const Element> layout {};
    std::span<const DriftEntry> drift {};
    HitReward reward {};
    std::span<const std::string_view> tabOrder {};
    std::string_view defaultButton {};
    int loadInterval = TickInterval;
};

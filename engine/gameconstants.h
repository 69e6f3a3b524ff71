#pragma once

// Twips are 1/1440 inch; the layout is drawn at 96 dots per inch.
constexpr float TwipsPerPixel = 15.0f;
// A ship whose right edge has left the field on the left comes back at this left.
constexpr float TargetWrapLeft = 8910.0f;
// The live ship restarts here after a hit, whatever the window's width.
constexpr float TargetHitLeft = 4800.0f;
// The test point sits this far right of the shot's left edge, and the resting shot this far
// right of the launcher's left.
constexpr float ShotOffsetX = 100.0f;
// Every stage window's drift clock, set by its load step.
constexpr int TickInterval = 100;
// The caption a message box shows when it is given none.
constexpr const char *ApplicationTitle = "ピコラド";

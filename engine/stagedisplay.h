#pragma once

#include "sprite.h"

#include <string_view>

// What the rules ask of whatever shows a window. The rules call it; it never calls back.
class StageDisplay
{
public:
    virtual ~StageDisplay() = default;
    // A picture box was written a new place: show it there at once; what it uncovered (from
    // before) waits until the event loop is idle.
    virtual void spriteMoved(int element, const Sprite &before) = 0;
    // Paint this box alone, at once, before the caller goes on.
    virtual void refresh(int element) = 0;
    virtual void captionChanged(int element) = 0;
    virtual void intervalChanged(int milliseconds) = 0;
    // The alert sound; returns at once.
    virtual void beep() = 0;
    // A modal box with one OK button and no icon; returns when it has been closed.
    virtual void message(std::string_view text, std::string_view caption) = 0;
};

#pragma once

#include "gameconstants.h"
#include "stagedisplay.h"
#include "stagewindow.h"

#include <map>
#include <string>
#include <vector>

// Stands in for the window: remembers what the rules asked it to show.
class RecordingDisplay : public StageDisplay
{
public:
    explicit RecordingDisplay(StageWindow &window) : window(window) { window.setDisplay(this); }
    ~RecordingDisplay() override { window.setDisplay(nullptr); }

    void spriteMoved(int element, const Sprite &before) override
    {
        ++moves;
        // A ship that had sailed off the field's left edge, now at its restart on the right.
        if (window.sprite(element).left == TargetWrapLeft && before.left + before.width < 0)
            ++wraps[element];
    }
    void refresh(int element) override
    {
        refreshed.push_back(element);
        refreshedTops.push_back(window.sprite(element).top);
    }
    void captionChanged(int element) override { captions.push_back(element); }
    void intervalChanged(int milliseconds) override { interval = milliseconds; }
    void beep() override { ++beeps; }
    void message(std::string_view text, std::string_view caption) override
    {
        messages.emplace_back(text);
        messageCaptions.emplace_back(caption);
        shotAtMessage = window.sprite(window.shot());
        targetAtMessage = window.sprite(window.liveTarget());
    }

    // The tops the element stood at when it was refreshed, in order.
    std::vector<float> refreshedTopsOf(int element) const
    {
        std::vector<float> tops;
        for (std::size_t i = 0; i < refreshed.size(); ++i) {
            if (refreshed[i] == element)
                tops.push_back(refreshedTops[i]);
        }
        return tops;
    }
    void forgetRefreshes()
    {
        refreshed.clear();
        refreshedTops.clear();
    }

    StageWindow &window;
    int moves = 0;
    int beeps = 0;
    int interval = -1;
    // Each ship's restarts after leaving the field, by element.
    std::map<int, int> wraps;
    std::vector<int> refreshed;
    std::vector<float> refreshedTops;
    std::vector<int> captions;
    std::vector<std::string> messages;
    std::vector<std::string> messageCaptions;
    Sprite shotAtMessage;
    Sprite targetAtMessage;
};

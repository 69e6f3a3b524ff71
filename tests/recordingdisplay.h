/*
 * Counts and stores the calls a window makes on its display, so that a test can look at them
 * afterwards. Construction attaches the recorder and destruction detaches it, so it has to be
 * declared after its window and be gone before it.
 */
#pragma once

#include "stagedisplay.h"
#include "stagewindow.h"

#include <string>
#include <vector>

// Stands in for the window: remembers what the rules asked it to show.
class RecordingDisplay : public StageDisplay
{
public:
    explicit RecordingDisplay(StageWindow &window) : window(window) { window.setDisplay(this); }
    ~RecordingDisplay() override { window.setDisplay(nullptr); }

    void spriteMoved(int, const Sprite &) override { ++moves; }
    void refresh(int element) override
    {
        refreshed.push_back(element);
        // Read during the call, since the sprite may have moved on by the time the test looks.
        refreshedTops.push_back(window.sprite(element).top);
    }
    void captionChanged(int element) override { captions.push_back(element); }
    void intervalChanged(int milliseconds) override { interval = milliseconds; }
    void beep() override { ++beeps; }
    void message(std::string_view text, std::string_view caption) override
    {
        messages.emplace_back(text);
        messageCaptions.emplace_back(caption);
        // Copies, so they keep the places shot and ship had at the last message.
        shotAtMessage = window.sprite(window.shot());
        targetAtMessage = window.sprite(window.liveTarget());
    }

    StageWindow &window;
    int moves = 0;
    int beeps = 0;
    // -1 until an interval is reported.
    int interval = -1;
    std::vector<int> refreshed;
    std::vector<float> refreshedTops;
    std::vector<int> captions;
    std::vector<std::string> messages;
    std::vector<std::string> messageCaptions;
    Sprite shotAtMessage;
    Sprite targetAtMessage;
};

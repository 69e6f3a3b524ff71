#pragma once

#include "stageview.h"

#include <string>
#include <string_view>
#include <vector>

class StageDisplay;

// One open window's elements and their state: each picture box's left and top, each label's
// caption, the timer's interval. Built afresh from its definition at every opening. What shows
// it reads it as its StageView.
class StageWindow : public StageView
{
public:
    explicit StageWindow(const StageDefinition &definition);

    void setDisplay(StageDisplay *display) { stageDisplay = display; }
    StageDisplay *display() const { return stageDisplay; }

    // -1 where the window has no element of that name.
    int indexOf(std::string_view name) const;

    void setLeft(int index, float left);
    void setTop(int index, float top);
    void refresh(int index);

    void setCaption(int index, std::string text);

    int interval() const { return timerInterval; }
    // The load step: starts the drift clock.
    void load();

    // The picture boxes by role; -1 where the window has none.
    int launcher() const { return launcherIndex; }
    int shot() const { return shotIndex; }
    int liveTarget() const { return liveTargetIndex; }

    struct Drifter
    {
        int element;
        float velocity;
    };
    const std::vector<Drifter> &drifters() const { return driftTable; }

    void beep();
    void message(std::string_view text, std::string_view caption);

private:
    void moved(int index, const Sprite &before);

    StageDisplay *stageDisplay = nullptr;
    std::vector<Drifter> driftTable;
    int timerInterval = 0;
    int launcherIndex = -1;
    int shotIndex = -1;
    int liveTargetIndex = -1;
};

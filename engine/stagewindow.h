#pragma once

#include "sprite.h"
#include "stagedefinition.h"

#include <string>
#include <string_view>
#include <vector>

class StageDisplay;

// One open window's elements and their state: each picture box's left and top, each label's
// caption, the timer's interval. Built afresh from its definition at every opening.
class StageWindow
{
public:
    explicit StageWindow(const StageDefinition &definition);

    const StageDefinition &definition() const { return def; }
    void setDisplay(StageDisplay *display) { view = display; }
    StageDisplay *display() const { return view; }

    int count() const { return static_cast<int>(elements.size()); }
    // -1 where the window has no element of that name.
    int indexOf(std::string_view name) const;
    const Element &element(int index) const { return def.layout[static_cast<std::size_t>(index)]; }

    Sprite sprite(int index) const { return elements[static_cast<std::size_t>(index)].box; }
    void setLeft(int index, float left);
    void setTop(int index, float top);
    void refresh(int index);

    const std::string &caption(int index) const
    {
        return elements[static_cast<std::size_t>(index)].caption;
    }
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

    struct State
    {
        Sprite box;
        std::string caption;
    };

    const StageDefinition &def;
    StageDisplay *view = nullptr;
    std::vector<State> elements;
    std::vector<Drifter> driftTable;
    int timerInterval = 0;
    int launcherIndex = -1;
    int shotIndex = -1;
    int liveTargetIndex = -1;
};

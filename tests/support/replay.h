#pragma once

#include <string>
#include <string_view>
#include <vector>

class StageWindow;

// One event of recorded play: a run of drift clock ticks, or the click of one button.
struct PlayEvent
{
    enum class Kind { Tick, Click };
    Kind kind = Kind::Tick;
    int ticks = 0; // ticks in a row, for a run of ticks
    std::string button {}; // the button's name, for a click
    friend bool operator==(const PlayEvent &, const PlayEvent &) = default;
};

// A recorded sequence of ticks and clicks for one window, replayed through the rules. The text
// form holds one event a line, "tick N" or "click CommandN"; blank lines, lines that start with
// '#' and lines that start with '=' (kept for expected states) are no events.
class Replay
{
public:
    // Ticks in a row merge into one run.
    void tick(int count = 1);
    void click(std::string_view button);
    const std::vector<PlayEvent> &events() const { return played; }

    std::string text() const;
    static Replay parse(std::string_view text);

    // Runs one event through the window's rules. A click on a button that moves no launcher
    // and fires no shot, or on a name the window lacks, changes nothing.
    static void apply(StageWindow &window, const PlayEvent &event);
    void play(StageWindow &window) const;

    // Every picture box's left and top and every label's caption, in layout order, with
    // positions written exactly ("Picture1 4080 6480|Label3 \"0 \"|...").
    static std::string state(const StageWindow &window);

private:
    std::vector<PlayEvent> played;
};

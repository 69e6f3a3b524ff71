/*
 * Runs one game window's rules on a StageWindow of its own and compares the sprites and captions
 * with what they were before each event. The constructor records the playable buttons, the
 * drifters' designed positions and the two counter labels; tick() and click() then run one event,
 * test the sprites and end in captions(). The hit count comes from click results alone, so the
 * counters are measured against a separate tally. On a scoreboard stage a hit made directly on
 * window(), past click(), would therefore be reported as a broken rule.
 */
#pragma once

#include "clickdispatch.h"
#include "drifttick.h"
#include "gameconstants.h"
#include "scoreboard.h"
#include "stagedefinition.h"
#include "stagewindow.h"

#include <algorithm>
#include <string>
#include <vector>

// Plays one window's rules event by event, as its buttons and its clock would, and checks after
// every event what must always hold. Each call returns the first rule that broke, or an empty
// text when every rule held.
class PlayCheck
{
public:
    // Only a reference to the definition is kept, so it must outlive this object.
    explicit PlayCheck(const StageDefinition &definition) : def(definition), stage(definition)
    {
        // click() takes whatever is not a flight for a move by the binding's step, so buttons with
        // other commands stay off the list.
        for (int i = 0; i < stage.count(); ++i) {
            const Command command = stage.element(i).click.command;
            if (stage.element(i).kind == ElementKind::Button
                && (command == Command::MoveLauncher || command == Command::FireShot))
                buttonList.push_back(i);
        }
        // Filled in the order of drifters(), because tick() uses one index for both.
        for (const StageWindow::Drifter &ship : stage.drifters())
            designedLeft.push_back(stage.element(ship.element).left);
        hitLabel = stage.indexOf(Scoreboard::HitCountLabel);
        scoreLabel = stage.indexOf(Scoreboard::ScoreLabel);
    }

    StageWindow &window() { return stage; }
    // The move and fire buttons, by element.
    const std::vector<int> &buttons() const { return buttonList; }
    long long hits() const { return hitCount; }
    long long ticks() const { return tickCount; }
    long long flights() const { return flightCount; }

    std::string tick()
    {
        // Copied before the tick runs, since it changes the sprites in place.
        std::vector<float> before;
        for (const StageWindow::Drifter &ship : stage.drifters())
            before.push_back(stage.sprite(ship.element).left);
        const Sprite launcherBefore = stage.sprite(stage.launcher());
        const Sprite shotBefore = stage.sprite(stage.shot());
        DriftTick::run(stage);
        ++tickCount;
        const auto &table = stage.drifters();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const Sprite ship = stage.sprite(table[i].element);
            const std::string name(stage.element(table[i].element).name);
            // A leftward ship may have wrapped, so its old position proves nothing and only its
            // range is tested.
            if (table[i].velocity < 0) {
                // Written as a negated comparison so that a NaN position fails too.
                if (!(ship.left + ship.width >= 0))
                    return name + " left of the field after a tick";
                // A ship may be designed to start right of the wrap position: with a wrap at 8000
                // and a start at 9000, anything up to 9000 passes.
                if (ship.left > std::max(TargetWrapLeft, designedLeft[i]))
                    return name + " beyond its restart after a tick";
            } else if (!(ship.left > before[i])) {
                // Growth must be strict, so a velocity of zero is reported, as is a step lost to
                // rounding: a float at 16777216 plus 1 stays 16777216.
                return name + " moving right did not grow";
            }
        }
        if (!same(stage.sprite(stage.launcher()), launcherBefore)
            || !same(stage.sprite(stage.shot()), shotBefore))
            return "a tick moved the launcher or the shot";
        return captions();
    }

    // A click on one of buttons().
    std::string click(int element)
    {
        const Binding &binding = stage.element(element).click;
        const Sprite launcherBefore = stage.sprite(stage.launcher());
        const Sprite shotBefore = stage.sprite(stage.shot());
        const ClickResult result = ClickDispatch::run(stage, binding);
        if (!ClickDispatch::runsFlight(binding)) {
            // The comparison is exact: from 3000, a step of -100 must give 2900 for the launcher,
            // with both tops unchanged.
            const float d = static_cast<float>(binding.step);
            const Sprite launcher = stage.sprite(stage.launcher());
            const Sprite shot = stage.sprite(stage.shot());
            if (launcher.left != launcherBefore.left + d || shot.left != shotBefore.left + d
                || launcher.top != launcherBefore.top || shot.top != shotBefore.top)
                return "a move did not shift the launcher and the shot together";
            return captions();
        }
        ++flightCount;
        if (result.hit) {
            // Counted before captions() runs, which expects the labels to include this hit
            // already.
            ++hitCount;
            if (stage.sprite(stage.liveTarget()).left != TargetHitLeft)
                return "the live ship is not at its restart after a hit";
        }
        const Sprite launcher = stage.sprite(stage.launcher());
        const Sprite shot = stage.sprite(stage.shot());
        if (shot.left != launcher.left + ShotOffsetX || shot.top != launcher.top)
            return "the shot does not rest at the launcher after a flight";
        if (!same(launcher, launcherBefore))
            return "a flight moved the launcher";
        return captions();
    }

private:
    static bool same(const Sprite &a, const Sprite &b)
    {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    }

    // Plain digits, or the designed caption before the first hit.
    static bool wholeNumber(const std::string &text, std::string_view designed)
    {
        // The designed text passes here at any time; whether its value still fits is left to the
        // comparison in captions().
        if (text == designed)
            return true;
        // At most 15 digits, which a double holds exactly. "0" and "120" pass; "007", "-5" and
        // "1e+15" do not.
        return !text.empty() && text.size() < 16
                && std::all_of(text.begin(), text.end(),
                               [](char c) { return c >= '0' && c <= '9'; })
                && (text.size() == 1 || text.front() != '0');
    }

    std::string captions() const
    {
        if (def.reward.kind != RewardKind::Scoreboard)
            return {};
        if (hitLabel < 0 || scoreLabel < 0)
            return "a scoreboard stage without its counters";
        const std::string &hitText = stage.caption(hitLabel);
        const std::string &scoreText = stage.caption(scoreLabel);
        if (!wholeNumber(hitText, stage.element(hitLabel).caption)
            || !wholeNumber(scoreText, stage.element(scoreLabel).caption))
            return "a counter does not read as a whole number";
        // With 10 points a hit, three hits must read 3 and 30.
        if (Scoreboard::readNumber(hitText) != static_cast<double>(hitCount)
            || Scoreboard::readNumber(scoreText)
                    != static_cast<double>(hitCount) * def.reward.points)
            return "the counters are not the hits";
        return {};
    }

    const StageDefinition &def;
    StageWindow stage;
    std::vector<int> buttonList;
    std::vector<float> designedLeft;
    int hitLabel = -1;
    int scoreLabel = -1;
    long long hitCount = 0;
    long long tickCount = 0;
    long long flightCount = 0;
};

#include "stagerules.h"

#include "stages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string_view>

namespace StageRules {

namespace {

    // The highest picture box number of any window.
    constexpr int HighestPicture = 22;
    // A launcher's step, either way, and a flight's step, in twips.
    constexpr int LongestMove = 300;
    constexpr int LongestFlightStep = 900;
    // A ship's velocity in twips a tick: the fast ship's -2000 to the slowest rightward drift.
    constexpr int FastestLeftward = -2000;
    constexpr int FastestRightward = 160;
    // The game's font sizes in points; 0 is the default font.
    constexpr float FontSizes[] = {0, 9, 12, 14.25f, 15.75f, 20.25f, 24, 48};

    // The number of a name such as "Picture12"; -1 where it does not start with the prefix.
    int numberOf(std::string_view name, std::string_view prefix)
    {
        // substr cuts at the end of a short name, so "Pic" simply compares unequal. A name equal
        // to the prefix has no digits and is refused too.
        if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size())
            return -1;
        int number = 0;
        for (char c : name.substr(prefix.size())) {
            if (c < '0' || c > '9')
                return -1;
            // "Picture12" gives 1, then 1 * 10 + 2 = 12; "Picture1a" has already left with -1.
            number = number * 10 + (c - '0');
        }
        return number;
    }

    // Returns the first match, or null when the name is unknown, so callers test the pointer
    // before reading through it.
    const Element *find(const StageDefinition &definition, std::string_view name)
    {
        for (const Element &e : definition.layout) {
            if (e.name == name)
                return &e;
        }
        return nullptr;
    }

    bool onTheGrid(float twips)
    {
        // The exact comparison works because a whole multiple of the pixel size leaves no
        // remainder at all; a size half a pixel off is refused.
        return std::fmod(twips, TwipsPerPixel) == 0.0f;
    }

    // Collects failures under a call syntax, so that a rule reads as one line. It is passed by
    // reference throughout, which keeps all findings in one list in the order they were found.
    class Check
    {
    public:
        void operator()(bool kept, std::string_view rule, std::string_view detail = {})
        {
            // Rule and detail are copied into strings, so a report does not depend on the views it
            // was made from.
            if (!kept)
                broken.push_back({std::string(rule), std::string(detail)});
        }
        std::vector<BrokenRule> broken;
    };

    // The window: its name goes with its id; its caption, clock, size and place.
    void checkWindow(const StageDefinition &d, bool title, Check &check)
    {
        const std::size_t place = static_cast<std::size_t>(d.id);
        check(place < Stages::windowNames.size() && d.name == Stages::windowNames[place],
              "form name", d.name);
        check(!d.caption.empty(), "caption");
        check(d.loadInterval == (title ? 0 : TickInterval), "load interval");
        check(d.clientWidth > 0 && onTheGrid(d.clientWidth) && d.clientHeight > 0
                      && onTheGrid(d.clientHeight),
              "client size");
        check(d.placement.byWindowManager || (d.placement.left >= 0 && d.placement.top >= 0),
              "placement");
    }

    // Names are unique; the timer is no element.
    void checkNames(const StageDefinition &d, Check &check)
    {
        std::set<std::string_view> names;
        for (const Element &e : d.layout) {
            check(!e.name.empty(), "unnamed element");
            // insert returns false in second when the name is already in the set, so each repeat
            // is reported, not the first occurrence.
            check(names.insert(e.name).second, "name listed twice", e.name);
            check(e.name != "Timer1", "timer as element");
        }
    }

    // Roles and images follow from the names.
    void checkPictureBoxes(const StageDefinition &d, bool title, Check &check)
    {
        for (const Element &e : d.layout) {
            if (e.kind != ElementKind::PictureBox) {
                check(e.role == Role::None && e.image == ImageId::None,
                      "role or image off a picture box", e.name);
                continue;
            }
            check(!title, "picture box in the title window", e.name);
            const int number = numberOf(e.name, "Picture");
            check(number >= 1 && number <= HighestPicture, "picture box name", e.name);
            Role role = Role::Decoy;
            ImageId image = ImageId::Ship;
            if (number == 1) {
                role = Role::Launcher;
                image = ImageId::Launcher;
            } else if (number == 3) {
                role = Role::Shot;
                image = ImageId::Shot;
            } else if (number == 2) {
                role = Role::LiveTarget;
            } else if (number == 10 && d.id == FormId::Form10) {
                // Picture10 is a cover in Form10 alone and an ordinary decoy elsewhere, as in
                // Form4. It keeps the ship image, but checkDrift does not count a cover as a ship.
                role = Role::Cover;
            }
            check(e.role == role, "role follows name", e.name);
            check(e.image == image, "image follows name", e.name);
            check(e.width > 0 && e.height > 0 && onTheGrid(e.width) && onTheGrid(e.height),
                  "picture box size", e.name);
        }
        for (std::string_view sprite : {"Picture1", "Picture2", "Picture3"})
            check(title || find(d, sprite), "launcher, live ship and shot", sprite);
    }

    // The live ship first and only there, then the decoys in ascending number, each once,
    // every ship of the window in it and nothing else.
    void checkDrift(const StageDefinition &d, bool title, Check &check)
    {
        // Works both ways: a title window with drift entries fails, and so does a stage without
        // them.
        check(d.drift.empty() == title, "drift table");
        if (d.drift.empty())
            return; // a stage without one has broken the rule above for all its ships
        // Starting at 2 makes 3 the lowest number a decoy could pass with.
        int lastNumber = 2;
        for (std::size_t i = 0; i < d.drift.size(); ++i) {
            const DriftEntry &entry = d.drift[i];
            const bool live = entry.ship == "Picture2";
            // A live ship in the wrong place is reported twice, once for the entry that took the
            // first place and once for its own.
            check(live == (i == 0), "live ship drifts first", entry.ship);
            const Element *ship = find(d, entry.ship);
            check(ship && ship->kind == ElementKind::PictureBox
                          && (ship->role == Role::LiveTarget || ship->role == Role::Decoy),
                  "drift entry is a ship", entry.ship);
            check(entry.velocity != 0 && entry.velocity >= FastestLeftward
                          && entry.velocity <= FastestRightward,
                  "velocity", entry.ship);
            if (i > 0 && !live) {
                const int number = numberOf(entry.ship, "Picture");
                check(number > lastNumber, "drift order", entry.ship);
                // Updated even after a failure, so 5, 4, 6 gives one report, for 4, and 6 is then
                // measured against 4.
                lastNumber = number;
            }
        }
        for (const Element &e : d.layout) {
            // The loop above went from entries to ships; this one goes from ships to entries and
            // finds those that were left out.
            if (e.role != Role::LiveTarget && e.role != Role::Decoy)
                continue;
            const bool drifts
                    = std::any_of(d.drift.begin(), d.drift.end(),
                                  [&](const DriftEntry &entry) { return entry.ship == e.name; });
            check(drifts, "ship without velocity", e.name);
        }
    }

    // The tab order holds every element once, labels included, and no line.
    void checkTabOrder(const StageDefinition &d, Check &check)
    {
        // A multiset keeps repeats, so count tells a missing name (0) from a doubled one (2).
        const std::multiset<std::string_view> tabbed(d.tabOrder.begin(), d.tabOrder.end());
        for (std::string_view name : d.tabOrder)
            check(find(d, name), "tab order names no element", name);
        for (const Element &e : d.layout) {
            const std::size_t times = tabbed.count(e.name);
            if (e.kind == ElementKind::Line)
                check(times == 0, "line in the tab order", e.name);
            else
                check(times == 1, "not once in the tab order", e.name);
        }
        if (!d.defaultButton.empty()) {
            const Element *button = find(d, d.defaultButton);
            check(button && button->kind == ElementKind::Button, "default button", d.defaultButton);
        }
    }

    // Every stage button moves or fires, with a step in range; every title button opens a
    // stage; every menu item does something.
    void checkBindings(const StageDefinition &d, bool title, Check &check)
    {
        for (const Element &e : d.layout) {
            if (e.kind != ElementKind::Button) {
                check(e.click.command == Command::None, "binding on a non-button", e.name);
                continue;
            }
            check(numberOf(e.name, "Command") >= 1, "button name", e.name);
            check(!e.caption.empty(), "button caption", e.name);
            // A title button must open a window and a stage button must not. The switch below
            // still checks the details of whatever command was found.
            check(title == (e.click.command == Command::OpenWindow), "button binding", e.name);
            switch (e.click.command) {
            case Command::MoveLauncher:
                check(e.click.step != 0 && std::abs(e.click.step) <= LongestMove, "move step",
                      e.name);
                break;
            case Command::FireShot:
                check(e.click.step >= 1 && e.click.step <= LongestFlightStep, "flight step",
                      e.name);
                break;
            case Command::OpenWindow:
                // The title window is no valid target, and the id must have a definition in
                // Stages.
                check(e.click.window != FormId::Form1 && Stages::definition(e.click.window),
                      "opens a stage", e.name);
                break;
            default:
                check(false, "button neither moves nor fires", e.name);
            }
        }
        for (const Menu &menu : d.menu) {
            for (const MenuItem &item : menu.items)
                check(item.click.command != Command::None, "menu item does nothing", item.name);
        }
    }

    // Fonts come in the game's sizes only.
    void checkFonts(const StageDefinition &d, Check &check)
    {
        for (const Element &e : d.layout) {
            // Exact comparison is sound for these values, since 14.25, 15.75 and 20.25 have exact
            // float forms. Elements without a font of their own pass through the 0 entry.
            check(std::find(std::begin(FontSizes), std::end(FontSizes), e.font.points)
                          != std::end(FontSizes),
                  "font size", e.name);
        }
    }

    // The reward, and the scoreboard's two counters in their starting captions.
    void checkReward(const StageDefinition &d, Check &check)
    {
        switch (d.reward.kind) {
        case RewardKind::Scoreboard: {
            check(d.reward.points > 0, "scoreboard points");
            const Element *hits = find(d, "Label3");
            const Element *score = find(d, "Label5");
            const bool counters = hits && hits->kind == ElementKind::Label && score
                    && score->kind == ElementKind::Label;
            check(counters, "scoreboard counters");
            // The captions are read only once both labels are known to exist, as either pointer
            // may be null.
            if (counters)
                check(hits->caption == "0 " && score->caption == "0", "starting captions");
            break;
        }
        case RewardKind::MessageBox:
            // The box's caption may stay empty, as in Form6; the message may not.
            check(!d.reward.message.empty(), "hit message");
            break;
        case RewardKind::None:
            break;
        }
    }

} // namespace

// An empty result means that the definition keeps all the rules.
std::vector<BrokenRule> brokenBy(const StageDefinition &definition)
{
    // The title window has no clock, no picture box and no ship; its buttons open windows.
    const bool title = definition.id == FormId::Form1;
    Check check;
    checkWindow(definition, title, check);
    checkNames(definition, check);
    checkPictureBoxes(definition, title, check);
    checkDrift(definition, title, check);
    checkTabOrder(definition, check);
    checkBindings(definition, title, check);
    checkFonts(definition, check);
    checkReward(definition, check);
    return check.broken;
}

} // namespace StageRules

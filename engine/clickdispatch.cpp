/*
 * Switches on a binding's command: moves and shots are run at once, while opening a window, ending
 * the program and showing a notice are only handed back for the caller to act on.
 */
#include "clickdispatch.h"

#include "launchermovement.h"
#include "shotflight.h"

ClickResult ClickDispatch::run(StageWindow &window, const Binding &binding)
{
    switch (binding.command) {
    case Command::MoveLauncher:
        LauncherMovement::run(window, binding.step);
        return {};
    case Command::FireShot:
        return {.hit = ShotFlight::run(window, binding.step).hit};
    case Command::OpenWindow:
        return {.followUp = FollowUp::OpenWindow, .window = binding.window};
    case Command::EndProgram:
        return {.followUp = FollowUp::EndProgram};
    case Command::ShowNotice:
        return {.followUp = FollowUp::ShowNotice,
                .message = binding.message,
                .caption = binding.caption,
                .beepFirst = binding.beepFirst};
    // With no default case, a compiler can warn when a new command is not handled.
    case Command::None:
        break;
    }
    return {};
}

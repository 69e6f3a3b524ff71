/*
 * Keeps a window's changing state and reports changes to the attached display. Setters write the
 * state first and notify second, so a display reading back through StageView sees the new value.
 * With no display attached the state still changes and the notification is skipped.
 */
#include "stagewindow.h"

#include "stagedisplay.h"

StageWindow::StageWindow(const StageDefinition &definition) : StageView(definition)
{
    for (int i = 0; i < count(); ++i) {
        // If two elements share a role, the later one in the layout wins.
        switch (element(i).role) {
        case Role::Launcher:
            launcherIndex = i;
            break;
        case Role::Shot:
            shotIndex = i;
            break;
        case Role::LiveTarget:
            liveTargetIndex = i;
            break;
        default:
            break;
        }
    }
    driftTable.reserve(def.drift.size());
    for (const DriftEntry &entry : def.drift) {
        const int index = indexOf(entry.ship);
        // An entry whose ship is not in the layout is dropped, so positions in driftTable can
        // differ from those in def.drift.
        if (index >= 0)
            driftTable.push_back({index, static_cast<float>(entry.velocity)});
    }
}

int StageWindow::indexOf(std::string_view name) const
{
    for (int i = 0; i < count(); ++i) {
        if (element(i).name == name)
            return i;
    }
    return -1;
}

void StageWindow::setLeft(int index, float left)
{
    State &state = elements[static_cast<std::size_t>(index)];
    // Copied before the write, because the display needs the old place to repaint what was
    // uncovered.
    const Sprite before = state.box;
    state.box.left = left;
    moved(index, before);
}

void StageWindow::setTop(int index, float top)
{
    State &state = elements[static_cast<std::size_t>(index)];
    const Sprite before = state.box;
    state.box.top = top;
    moved(index, before);
}

void StageWindow::moved(int index, const Sprite &before)
{
    if (stageDisplay)
        stageDisplay->spriteMoved(index, before);
}

void StageWindow::refresh(int index)
{
    if (stageDisplay)
        stageDisplay->refresh(index);
}

void StageWindow::setCaption(int index, std::string text)
{
    elements[static_cast<std::size_t>(index)].caption = std::move(text);
    if (stageDisplay)
        stageDisplay->captionChanged(index);
}

void StageWindow::load()
{
    // An interval of 0 leaves timerInterval at 0 and the display untold, so no clock is started.
    if (def.loadInterval <= 0)
        return;
    timerInterval = def.loadInterval;
    if (stageDisplay)
        stageDisplay->intervalChanged(timerInterval);
}

void StageWindow::beep()
{
    if (stageDisplay)
        stageDisplay->beep();
}

void StageWindow::message(std::string_view text, std::string_view caption)
{
    if (stageDisplay)
        stageDisplay->message(text, caption.empty() ? std::string_view(ApplicationTitle) : caption);
}

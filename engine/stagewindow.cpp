/*
 * Keeps the changeable state of a window, index for index with the definition's layout rows, and
 * reports changes to the display if one is set. The constructor resolves roles and ship names to
 * indices once, so the rules can work by index. State is written before the display is told, so
 * reading it back gives the new value.
 */
#include "stagewindow.h"

#include "stagedisplay.h"

// The definition is held by reference and must outlive the window.
StageWindow::StageWindow(const StageDefinition &definition) : def(definition)
{
    elements.reserve(def.layout.size());
    for (const Element &e : def.layout) {
        State state;
        if (e.kind == ElementKind::PictureBox)
            state.box = {e.left, e.top, e.width, e.height};
        state.caption = std::string(e.caption);
        elements.push_back(std::move(state));
    }
    // Must follow the fill, since count() is the number of elements; if two rows share a role, the
    // last wins.
    for (int i = 0; i < count(); ++i) {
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
        // A ship name not in the layout is dropped, so driftTable, and with it the bits of
        // TickResult, can be shorter than def.drift.
        const int index = indexOf(entry.ship);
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
    if (view)
        view->spriteMoved(index, before);
}

void StageWindow::refresh(int index)
{
    if (view)
        view->refresh(index);
}

void StageWindow::setCaption(int index, std::string text)
{
    elements[static_cast<std::size_t>(index)].caption = std::move(text);
    if (view)
        view->captionChanged(index);
}

void StageWindow::load()
{
    // The title window's 0 ends here: the interval stays 0 and the display hears nothing.
    if (def.loadInterval <= 0)
        return;
    timerInterval = def.loadInterval;
    if (view)
        view->intervalChanged(timerInterval);
}

void StageWindow::beep()
{
    if (view)
        view->beep();
}

void StageWindow::message(std::string_view text, std::string_view caption)
{
    if (view)
        view->message(text, caption.empty() ? std::string_view(ApplicationTitle) : caption);
}

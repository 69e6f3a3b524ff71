/*
 * Copies each layout row's starting state into a parallel vector, so one index serves both; only
 * picture boxes get a box.
 */
#include "stageview.h"

StageView::StageView(const StageDefinition &definition) : def(definition)
{
    elements.reserve(def.layout.size());
    for (const Element &e : def.layout) {
        State state;
        if (e.kind == ElementKind::PictureBox)
            state.box = {e.left, e.top, e.width, e.height};
        state.caption = std::string(e.caption);
        elements.push_back(std::move(state));
    }
}

#include "stages.h"

namespace Stages {

// The game opens with the first window of the list, and every other is a stage.
static_assert(everyWindow.front() == &form1, "the list of windows starts with the title window");

const StageDefinition *definition(FormId id)
{
    const auto place = static_cast<std::size_t>(id);
    return place < everyWindow.size() ? everyWindow[place] : nullptr;
}

std::span<const StageDefinition *const> all()
{
    return std::span(everyWindow).subspan(1);
}

} // namespace Stages

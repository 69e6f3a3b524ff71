#include "stages.h"

#include <array>

namespace Stages {

namespace {

    // The title window, then every stage in the title window's order.
    constexpr std::array<const StageDefinition *, 8> everyWindow = {
            &form1, &form2, &form7, &form3, &form4, &form5, &form6, &form10,
    };

} // namespace

const StageDefinition *definition(FormId id)
{
    for (const StageDefinition *window : everyWindow) {
        if (window->id == id)
            return window;
    }
    return nullptr;
}

std::span<const StageDefinition *const> all()
{
    return std::span(everyWindow).subspan(1);
}

} // namespace Stages

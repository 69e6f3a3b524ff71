#include "stages.h"

#include <array>

namespace Stages {

namespace {

    constexpr std::array<const StageDefinition *, 7> everyStage = {
            &form2, &form7, &form3, &form4, &form5, &form6, &form10,
    };

} // namespace

const StageDefinition *definition(FormId id)
{
    for (const StageDefinition *stage : everyStage) {
        if (stage->id == id)
            return stage;
    }
    return nullptr;
}

std::span<const StageDefinition *const> all()
{
    return everyStage;
}

} // namespace Stages

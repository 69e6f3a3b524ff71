#pragma once

#include "stagedefinition.h"

#include <span>

namespace Stages {

extern const StageDefinition form2;

// The definition of a stage window; nullptr for the title window and for a window the game
// does not have yet.
const StageDefinition *definition(FormId id);
// Every stage window's definition, in the title window's order.
std::span<const StageDefinition *const> all();

} // namespace Stages

#pragma once

#include "stagedefinition.h"
#include "windowlist.h"

#include <span>

namespace Stages {

// The definition of a window, the title window's among them.
const StageDefinition *definition(FormId id);
// Every stage window's definition, in the title window's order (the title window is none).
std::span<const StageDefinition *const> all();

} // namespace Stages

#pragma once

#include "stagedefinition.h"

namespace TitleWindow {

// The green title window the game starts on; it has no drift clock and no load step.
extern const StageDefinition definition;

} // namespace TitleWindow

#pragma once

#include "stagedefinition.h"

#include <span>

namespace Stages {

extern const StageDefinition form1;
extern const StageDefinition form2;
extern const StageDefinition form7;
extern const StageDefinition form3;
extern const StageDefinition form4;
extern const StageDefinition form5;
extern const StageDefinition form6;
extern const StageDefinition form10;

// The definition of a window, the title window's among them.
const StageDefinition *definition(FormId id);
// Every stage window's definition, in the title window's order (the title window is none).
std::span<const StageDefinition *const> all();

} // namespace Stages

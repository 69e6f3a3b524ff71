#pragma once

#include "stagedefinition.h"

#include <string>
#include <vector>

// A rule that every window's definition keeps, broken by one definition: the rule's name, and
// what breaks it (an element's name, where the rule is about one).
struct BrokenRule
{
    std::string rule;
    std::string detail;
};

namespace StageRules {

// Every rule the definition breaks, each time it breaks it, in the order the rules are checked:
// the window, names, roles and images, the drift table, the tab order, the bindings, the fonts
// and the reward. A sound definition breaks none.
std::vector<BrokenRule> brokenBy(const StageDefinition &definition);

} // namespace StageRules

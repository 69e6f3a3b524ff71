#pragma once

#include "sprite.h"
#include "stagedefinition.h"

#include <string>
#include <vector>

// One open window's elements and their state as whatever shows them reads them: its
// definition, each picture box's place, each label's caption. It changes nothing; the rules
// change the state through the StageWindow that provides it.
class StageView
{
public:
    const StageDefinition &definition() const { return def; }

    int count() const { return static_cast<int>(elements.size()); }
    const Element &element(int index) const { return def.layout[static_cast<std::size_t>(index)]; }
    Sprite sprite(int index) const { return elements[static_cast<std::size_t>(index)].box; }
    const std::string &caption(int index) const
    {
        return elements[static_cast<std::size_t>(index)].caption;
    }

protected:
    // Each element as its definition places and captions it.
    explicit StageView(const StageDefinition &definition);
    ~StageView() = default;
    StageView(const StageView &) = delete;
    StageView &operator=(const StageView &) = delete;

    struct State
    {
        Sprite box;
        std::string caption;
    };

    const StageDefinition &def;
    std::vector<State> elements;
};

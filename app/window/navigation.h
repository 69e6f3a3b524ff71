#pragma once

#include "element.h"

// What a window may ask of the navigation of the whole program.
class Navigation
{
public:
    virtual ~Navigation() = default;
    // Opens the window by the opening rule: built afresh if it is closed, brought to the front
    // if it is open.
    virtual void open(FormId id) = 0;
    // Closes every window at once, asks nothing and ends the program.
    virtual void endProgram() = 0;
};

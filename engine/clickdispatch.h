#pragma once

#include "element.h"

#include <string_view>

class StageWindow;

// What a click leaves to the layer over the toolkit once the rules have run: the rules open no
// window, end no program and show no notice box.
enum class FollowUp { None, OpenWindow, EndProgram, ShowNotice };

struct ClickResult
{
    FollowUp followUp = FollowUp::None;
    FormId window {}; // the window to open
    // The notice box's text and caption, shown after a beep where beepFirst is set.
    std::string_view message {};
    std::string_view caption {};
    bool beepFirst = false;
    bool hit = false; // a fire button's flight hit the live ship
};

// The one way from a button's or menu item's binding to its rule: a move button runs the
// launcher movement, a fire button the shot flight, with the stage's step; what only the layer
// can do is handed back.
class ClickDispatch
{
public:
    static ClickResult run(StageWindow &window, const Binding &binding);
    // A fire button holds the thread for its whole flight. A layer that must hold its clocks
    // and count the window busy meanwhile asks here first and wraps its call to run() in its
    // guards: a scope around the call keeps them paired, where a begin and end callback from
    // inside the rules would not.
    static bool runsFlight(const Binding &binding) { return binding.command == Command::FireShot; }
};

#pragma once

#include "colour.h"

#include <string_view>

// The kinds of element a window is built from.
enum class ElementKind { PictureBox, Button, Label, Line };

// What a picture box is to the game; follows from its name in every window.
enum class Role { None, Launcher, Shot, LiveTarget, Decoy, Cover };

// The pictures a picture box can show.
enum class ImageId { None, Launcher, Shot, Ship };

// A window of the game. The rules only carry it: which windows there are is the stages' list of
// windows (stages/CMakeLists.txt), from which FormId's values are made (stages.h). The value
// 0, a default id, is the list's first, the title window.
enum class FormId : unsigned char;

// A font of the game's one face; points 0 means the default font (9 pt).
struct FontSpec
{
    float points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// What a click on a button or menu item does.
enum class Command { None, MoveLauncher, FireShot, OpenWindow, EndProgram, ShowNotice };

// A click's operation with its stage values: the signed launcher step, the flight step, the
// window to open, or the box to show (after a beep where beepFirst is set).
struct Binding
{
    Command command = Command::None;
    int step = 0;
    FormId window {};
    std::string_view message {};
    std::string_view caption {};
    bool beepFirst = false;
};

// A point in a window, in twips.
struct TwipPoint
{
    float x = 0;
    float y = 0;
};

// One row of a window's layout table. Positions and sizes are twips; a line has no box, only
// its two end points.
struct Element
{
    std::string_view name {};
    ElementKind kind = ElementKind::PictureBox;
    Role role = Role::None;
    std::string_view caption {};
    ImageId image = ImageId::None;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    TwipPoint from {};
    TwipPoint to {};
    Colour back = Colour::CaptionText;
    Colour text = Colour::ButtonText;
    FontSpec font {};
    Binding click {};
};

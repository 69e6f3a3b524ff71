#pragma once

#include <cstdint>

// A colour as a window definition stores it: a system colour has the top bit set and its index
// in the low byte; a literal colour is 0x00BBGGRR.
enum class Colour : std::uint32_t {
    WindowBackground = 0x80000005, // system colour 5
    WindowFrame = 0x80000006, // system colour 6
    MenuText = 0x80000007, // system colour 7
    WindowText = 0x80000008, // system colour 8
    CaptionText = 0x80000009, // system colour 9
    Highlight = 0x8000000D, // system colour 13
    HighlightText = 0x8000000E, // system colour 14
    ButtonFace = 0x8000000F, // system colour 15
    ButtonText = 0x80000012, // system colour 18
    Black = 0x00000000,
    PureGreen = 0x0000FF00,
};

struct Rgb
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The classic desktop scheme stands in for every system colour: the game's roles (menu text,
// caption text, ...) have no counterpart on a Linux desktop.
Rgb resolveColour(Colour colour);

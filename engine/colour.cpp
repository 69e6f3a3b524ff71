#include "colour.h"

namespace {

constexpr std::uint32_t SystemFlag = 0x80000000u;

constexpr Rgb classicSystemColour(std::uint32_t index)
{
    switch (index) {
    case 5: // window background
    case 9: // caption text
    case 14: // highlight text
        return {255, 255, 255};
    case 13: // highlight
        return {0, 0, 128};
    case 15: // button face
        return {192, 192, 192};
    default: // 6 window frame, 7 menu text, 8 window text, 18 button text
        return {0, 0, 0};
    }
}

} // namespace

Rgb resolveColour(Colour colour)
{
    const auto stored = static_cast<std::uint32_t>(colour);
    if (stored & SystemFlag)
        return classicSystemColour(stored & 0xFFu);
    return {static_cast<std::uint8_t>(stored & 0xFFu),
            static_cast<std::uint8_t>((stored >> 8) & 0xFFu),
            static_cast<std::uint8_t>((stored >> 16) & 0xFFu)};
}

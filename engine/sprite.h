#pragma once

// A picture box's place and size in twips, exactly as last written.
struct Sprite
{
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

#pragma once

// What fontconfig, which Qt's fonts read too, knows of the faces installed. Each call may run
// on any thread and before Qt has started.
class InstalledFaces
{
public:
    // Whether a face of the family is installed.
    static bool has(const char *family);
    // Whether any installed face has Japanese glyphs.
    static bool haveJapanese();
};

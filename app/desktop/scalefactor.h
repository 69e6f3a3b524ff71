#pragma once

#include <QByteArrayView>

// The scale factors a player may give Qt, QT_SCALE_FACTOR's and each screen's in
// QT_SCREEN_SCALE_FACTORS, judged by what the game can be played at.
class ScaleFactor
{
public:
    enum class Fit {
        Playable,
        // Within the game's scales, but below one, where Qt's own widgets may not draw.
        BelowOne,
        // Not a number, or a scale at which the windows do not fit a screen or cannot be read.
        Unplayable,
    };

    // The scales at which the game's windows still fit a screen and its texts can be read.
    static constexpr double Smallest = 0.5;
    static constexpr double Largest = 4.0;

    // One factor, as QT_SCALE_FACTOR holds it.
    static Fit ofScale(QByteArrayView value);
    // A list such as "2;1" or "HDMI-1=2;DP-1=1", a factor for each screen by its place or by
    // its name: the worst fit of its factors.
    static Fit ofScreenList(QByteArrayView value);
};

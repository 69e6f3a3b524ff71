#pragma once

#include <string>
#include <string_view>

class StageWindow;

struct ScoreResult
{
    double hits = 0;
    double score = 0;
};

// The hit count and the score live only in the captions of two labels; every hit reads them,
// adds and writes them back.
class Scoreboard
{
public:
    static constexpr std::string_view HitCountLabel = "Label3";
    static constexpr std::string_view ScoreLabel = "Label5";

    static ScoreResult award(StageWindow &window, int points);
    // Blanks around the digits are ignored ("0 " reads as 0); text with no number reads as 0.
    static double readNumber(std::string_view caption);
    // Plain decimal digits: no sign, point, grouping or padding.
    static std::string writeNumber(double value);
};

/*
 * Uses label captions as the store for hits and score: each award parses the text, adds and writes
 * it back, so whatever a caption says beforehand is the starting value.
 */
#include "scoreboard.h"

#include "stagewindow.h"

#include <charconv>
#include <cmath>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

double Scoreboard::readNumber(std::string_view caption)
{
    while (!caption.empty() && isBlank(caption.front()))
        caption.remove_prefix(1);
    while (!caption.empty() && isBlank(caption.back()))
        caption.remove_suffix(1);
    double value = 0;
    const auto [end, error]
            = std::from_chars(caption.data(), caption.data() + caption.size(), value);
    (void)end;
    // Empty, non-numeric or out-of-range text sets an error; "inf" and "nan" parse without one, so
    // the finite check turns them into 0.
    if (error != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

std::string Scoreboard::writeNumber(double value)
{
    // The largest double has 309 digits before the point, so 400 characters hold any finite value.
    char digits[400];
    const auto [end, error]
            = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 0);
    if (error != std::errc())
        return "0";
    return std::string(digits, end);
}

// A missing label is skipped and its result stays 0; the other is still updated.
ScoreResult Scoreboard::award(StageWindow &window, int points)
{
    const int hitLabel = window.indexOf(HitCountLabel);
    const int scoreLabel = window.indexOf(ScoreLabel);
    ScoreResult result;
    if (hitLabel >= 0) {
        result.hits = readNumber(window.caption(hitLabel)) + 1;
        window.setCaption(hitLabel, writeNumber(result.hits));
    }
    if (scoreLabel >= 0) {
        result.score = readNumber(window.caption(scoreLabel)) + points;
        window.setCaption(scoreLabel, writeNumber(result.score));
    }
    return result;
}

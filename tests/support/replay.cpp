/*
 * Keeps a list of tick runs and button clicks, turns it into text and back, and plays it against a
 * stage window. parse feeds each line through tick and click, so text read in is merged by the
 * same rule as events added directly. play passes the events in order to apply, which runs the
 * drift rule or the clicked button's action, and state writes the resulting positions and captions
 * as one line for comparison.
 */
#include "replay.h"

#include "clickdispatch.h"
#include "drifttick.h"
#include "stagewindow.h"

#include <charconv>

namespace {

constexpr std::string_view TickWord = "tick";
constexpr std::string_view ClickWord = "click";

// Stripping the carriage return lets text with CRLF line ends parse like text with plain newlines.
// The result is a view into the caller's text.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The shortest text that reads back as the same float.
std::string exact(float value)
{
    char digits[64];
    // to_chars writes no terminating zero, so the string's end has to come from result.ptr.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

} // namespace

void Replay::tick(int count)
{
    if (count <= 0)
        return;
    // tick(2) then tick(3) leaves one event of 5 ticks; a click in between keeps them as two runs.
    if (!played.empty() && played.back().kind == PlayEvent::Kind::Tick)
        played.back().ticks += count;
    else
        played.push_back({PlayEvent::Kind::Tick, count, {}});
}

void Replay::click(std::string_view button)
{
    played.push_back({PlayEvent::Kind::Click, 0, std::string(button)});
}

std::string Replay::text() const
{
    std::string out;
    for (const PlayEvent &event : played) {
        if (event.kind == PlayEvent::Kind::Tick)
            out += std::string(TickWord) + ' ' + std::to_string(event.ticks) + '\n';
        else
            out += std::string(ClickWord) + ' ' + event.button + '\n';
    }
    return out;
}

Replay Replay::parse(std::string_view text)
{
    Replay replay;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a newline, end is npos and substr takes all that is left.
        std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#' || line.front() == '=')
            continue;
        if (line.starts_with(ClickWord)) {
            replay.click(trimmed(line.substr(ClickWord.size())));
        } else if (line.starts_with(TickWord)) {
            const std::string_view count = trimmed(line.substr(TickWord.size()));
            // A bare "tick" counts as one, and so does "tick x", because from_chars leaves the
            // value alone when it finds no number.
            int ticks = 1;
            if (!count.empty())
                std::from_chars(count.data(), count.data() + count.size(), ticks);
            replay.tick(ticks);
        }
    }
    return replay;
}

void Replay::apply(StageWindow &window, const PlayEvent &event)
{
    if (event.kind == PlayEvent::Kind::Tick) {
        for (int i = 0; i < event.ticks; ++i)
            DriftTick::run(window);
        return;
    }
    const int index = window.indexOf(event.button);
    if (index < 0)
        return;
    // What a click leaves to the layer, a window or a box, is no part of the rules' play.
    ClickDispatch::run(window, window.element(index).click);
}

void Replay::play(StageWindow &window) const
{
    for (const PlayEvent &event : played)
        apply(window, event);
}

std::string Replay::state(const StageWindow &window)
{
    std::string out;
    for (int i = 0; i < window.count(); ++i) {
        const Element &e = window.element(i);
        if (e.kind == ElementKind::PictureBox) {
            const Sprite box = window.sprite(i);
            out += std::string(e.name) + ' ' + exact(box.left) + ' ' + exact(box.top) + '|';
        } else if (e.kind == ElementKind::Label) {
            out += std::string(e.name) + " \"" + window.caption(i) + "\"|";
        }
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

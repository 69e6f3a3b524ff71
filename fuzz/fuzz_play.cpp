// Turns bytes into play for one stage and checks after every event what must always hold.
// The first byte picks the stage; every further byte is either a run of 1 to 128 ticks (top bit
// clear) or a click on one of the stage's move and fire buttons (top bit set).
#include "playcheck.h"
#include "stages.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A byte with this bit set is a click; its other bits pick the button.
constexpr std::uint8_t ClickBit = 0x80;

void broken(const StageDefinition &stage, const std::string &what)
{
    std::fprintf(stderr, "%.*s: %s\n", int(stage.name.size()), stage.name.data(), what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto stages = Stages::all();
    const StageDefinition &stage = *stages[data[0] % stages.size()];
    PlayCheck play(stage);
    const auto &buttons = play.buttons();
    for (std::size_t i = 1; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte & ClickBit) {
            const std::string what
                    = play.click(buttons[std::size_t(byte & ~ClickBit) % buttons.size()]);
            if (!what.empty())
                broken(stage, what);
            continue;
        }
        for (int tick = 0; tick <= byte; ++tick) {
            const std::string what = play.tick();
            if (!what.empty())
                broken(stage, what);
        }
    }
    return 0;
}

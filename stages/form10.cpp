// Blind stage. A black window with a black cover strip across the launcher's row, in front of
// everything: the plane is never seen, a shot only once it has risen above the strip. Seven
// ships on five rows, five sailing left and two right; only one is live. "←"/"→" move the plane
// 100 twips, the fire button climbs one twip a step, a hit only beeps and sends the ship back.
#include "stages.h"

#include <array>
#include <string_view>

// The tables below keep one element to a row or two, like the layout they describe.
// clang-format off
namespace {

using enum ElementKind;
using enum Role;

constexpr std::array<Element, 13> layout = {
    // Wider than the window on both sides; the ship image on it ends left of the window.
    Element { .name = "Picture10", .kind = PictureBox, .role = Cover, .image = ImageId::Ship,
            .left = -2400, .top = 5880, .width = 10335, .height = 495,
            .back = Colour::WindowFrame },
    Element { .name = "Picture1", .kind = PictureBox, .role = Launcher, .image = ImageId::Launcher,
            .left = 3720, .top = 5880, .width = 495, .height = 495, .back = Colour::CaptionText },
    Element { .name = "Picture3", .kind = PictureBox, .role = Shot, .image = ImageId::Shot,
            .left = 3960, .top = 6000, .width = 135, .height = 255,
            .back = Colour::WindowBackground },
    Element { .name = "Picture9", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 2640, .top = 2160, .width = 2415, .height = 495, .back = Colour::WindowFrame },
    Element { .name = "Picture8", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 240, .top = 1320, .width = 2175, .height = 495, .back = Colour::WindowFrame },
    Element { .name = "Picture7", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 5760, .top = 1560, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture6", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 5160, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture5", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 5640, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Command3", .kind = Button, .caption = "発射", .left = 3240, .top = 6720,
            .width = 1215, .height = 495, .click = { .command = Command::FireShot, .step = 1 } },
    Element { .name = "Command2", .kind = Button, .caption = "→", .left = 5400, .top = 6720,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = 100 } },
    // The left arrow steps back by the right arrow's 100, as in every other stage.
    Element { .name = "Command1", .kind = Button, .caption = "←", .left = 1080, .top = 6720,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = -100 } },
    Element { .name = "Picture2", .kind = PictureBox, .role = LiveTarget, .image = ImageId::Ship,
            .left = 4560, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture4", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 0, .top = 600, .width = 2175, .height = 495, .back = Colour::WindowFrame },
};

constexpr std::array<DriftEntry, 7> drift = {
    DriftEntry { "Picture2", -160 }, DriftEntry { "Picture4", 160 },  DriftEntry { "Picture5", -160 },
    DriftEntry { "Picture6", -110 }, DriftEntry { "Picture7", -160 }, DriftEntry { "Picture8", -160 },
    DriftEntry { "Picture9", 160 },
};

constexpr std::array<std::string_view, 13> tabOrder = {
    "Picture4", "Picture2", "Command1", "Command2", "Command3", "Picture5",  "Picture6",
    "Picture7", "Picture8", "Picture9", "Picture3", "Picture1", "Picture10",
};

} // namespace
// clang-format on

const StageDefinition Stages::form10 = {
        .id = FormId::Form10,
        .name = "Form10",
        .caption = "ブラインド射撃",
        .back = Colour::MenuText,
        .clientWidth = 7695,
        .clientHeight = 7365,
        .placement = {.left = 2565, .top = 660},
        .layout = layout,
        .drift = drift,
        .reward = {.kind = RewardKind::None},
        .tabOrder = tabOrder,
};

// High-speed stage. One live ship and no decoys: it sails left at 700 a tick across a wide
// window, so the player has to fire at the right moment. "←"/"→" move the plane 100 twips, the
// fire button climbs one twip a step, a hit only beeps and sends the ship back.
#include "stages.h"

#include <array>
#include <string_view>

// The tables below keep one element to a row or two, like the layout they describe.
// clang-format off
namespace {

using enum ElementKind;
using enum Role;

constexpr std::array<Element, 7> layout = {
    Element { .name = "Picture1", .kind = PictureBox, .role = Launcher, .image = ImageId::Launcher,
            .left = 6360, .top = 6480, .width = 495, .height = 495, .back = Colour::CaptionText },
    Element { .name = "Command3", .kind = Button, .caption = "発射", .left = 6000, .top = 7320,
            .width = 1215, .height = 495, .click = { .command = Command::FireShot, .step = 1 } },
    Element { .name = "Command2", .kind = Button, .caption = "→", .left = 10200, .top = 7320,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = 100 } },
    Element { .name = "Command1", .kind = Button, .caption = "←", .left = 2640, .top = 7320,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = -100 } },
    Element { .name = "Picture2", .kind = PictureBox, .role = LiveTarget, .image = ImageId::Ship,
            .left = 10320, .top = 720, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture3", .kind = PictureBox, .role = Shot, .image = ImageId::Shot,
            .left = 6600, .top = 6720, .width = 135, .height = 255, .back = Colour::MenuText },
    // Half-width katakana and an ASCII ")" among the full-width forms; the box is shorter than
    // its font.
    Element { .name = "Label1", .kind = Label, .caption = "オー！サプライズスピード（ﾟ∀ﾟ；)ｱﾋｬｰ", .left = 0,
            .top = 6720, .width = 4575, .height = 255, .back = Colour::CaptionText,
            .font = { .points = 14.25f } },
};

constexpr std::array<DriftEntry, 1> drift = {
    DriftEntry { "Picture2", -700 },
};

constexpr std::array<std::string_view, 7> tabOrder = {
    "Picture3", "Picture2", "Command1", "Command2", "Command3", "Picture1", "Label1",
};

} // namespace
// clang-format on

const StageDefinition Stages::form5 = {
        .id = FormId::Form5,
        .name = "Form5",
        .caption = "ガンガレ",
        .back = Colour::CaptionText,
        .clientWidth = 12000,
        .clientHeight = 8040,
        .placement = {.left = 2580, .top = 1395},
        .layout = layout,
        .drift = drift,
        .reward = {.kind = RewardKind::None},
        .tabOrder = tabOrder,
};

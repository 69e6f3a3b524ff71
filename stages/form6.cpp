// High-speed stage 2. One live ship and no decoys: it sails left at 2000 a tick in a window
// narrower than its restart place, so it is out of sight for part of every pass. "←"/"→" move
// the plane 100 twips, the fire button climbs one twip a step, a hit brings up a congratulation
// box under the application title.
#include "stages.h"

#include <array>
#include <string_view>

// The tables below keep one element to a row or two, like the layout they describe.
// clang-format off
namespace {

using enum ElementKind;
using enum Role;

constexpr std::array<Element, 6> layout = {
    Element { .name = "Picture1", .kind = PictureBox, .role = Launcher, .image = ImageId::Launcher,
            .left = 3000, .top = 6360, .width = 495, .height = 495, .back = Colour::CaptionText },
    Element { .name = "Command3", .kind = Button, .caption = "発射", .left = 1920, .top = 7080,
            .width = 1215, .height = 495, .click = { .command = Command::FireShot, .step = 1 } },
    Element { .name = "Command2", .kind = Button, .caption = "→", .left = 3720, .top = 7080,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = 100 } },
    Element { .name = "Command1", .kind = Button, .caption = "←", .left = 120, .top = 7080,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = -100 } },
    Element { .name = "Picture2", .kind = PictureBox, .role = LiveTarget, .image = ImageId::Ship,
            .left = 4200, .top = 480, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture3", .kind = PictureBox, .role = Shot, .image = ImageId::Shot,
            .left = 3240, .top = 6480, .width = 135, .height = 255, .back = Colour::MenuText },
};

constexpr std::array<DriftEntry, 1> drift = {
    DriftEntry { "Picture2", -2000 },
};

constexpr std::array<std::string_view, 6> tabOrder = {
    "Picture3", "Picture2", "Command1", "Command2", "Command3", "Picture1",
};

} // namespace
// clang-format on

const StageDefinition Stages::form6 = {
        .id = FormId::Form6,
        .name = "Form6",
        .caption = "捕らえろ",
        .back = Colour::CaptionText,
        .clientWidth = 5040,
        .clientHeight = 7890,
        .placement = {.byWindowManager = true},
        .layout = layout,
        .drift = drift,
        .reward = {.kind = RewardKind::MessageBox, .message = " ナイスバスティング！"},
        .tabOrder = tabOrder,
};

// Shadow-clone stage. Fifteen ships sail left together at 180 a tick, drawn one over the other
// with small offsets so that they look like one ship with copies of itself; only one of them is
// live. "←"/"→" move the plane 150 twips, the fire button climbs one twip a step, a hit brings
// up a congratulation box.
#include "stages.h"

#include <array>
#include <string_view>

// The tables below keep one element to a row or two, like the layout they describe.
// clang-format off
namespace {

using enum ElementKind;
using enum Role;

// The fifteen ships share top 360 and stand at ten different left edges from 7920 to 9840, so the
// whole group ends at 9840 + 2175 = 12015, inside the 12255 wide window. Five places hold two
// decoys each: 7920, 8160, 8400, 9600 and 9840. The live ship is alone at 8640, with six decoys
// further left and eight further right. Picture9 is 120 twips narrower than the other ships, so at
// 8400 it ends at 10455 where Picture5 ends at 10575. Moving a ship here changes its place in the
// group for as long as they sail together.
constexpr std::array<Element, 20> layout = {
    Element { .name = "Picture17", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 9840, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture16", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 9600, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture15", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 9480, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture14", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 9360, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture13", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 9120, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture4", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 8880, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture3", .kind = PictureBox, .role = Shot, .image = ImageId::Shot,
            .left = 8640, .top = 6240, .width = 135, .height = 255, .back = Colour::MenuText },
    Element { .name = "Picture2", .kind = PictureBox, .role = LiveTarget, .image = ImageId::Ship,
            .left = 8640, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Command1", .kind = Button, .caption = "←", .left = 1800, .top = 7320,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = -150 } },
    Element { .name = "Command2", .kind = Button, .caption = "→", .left = 10320, .top = 7320,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = 150 } },
    Element { .name = "Command3", .kind = Button, .caption = "発射", .left = 6240, .top = 7320,
            .width = 1215, .height = 495, .click = { .command = Command::FireShot, .step = 1 } },
    Element { .name = "Picture1", .kind = PictureBox, .role = Launcher, .image = ImageId::Launcher,
            .left = 8520, .top = 6120, .width = 495, .height = 495, .back = Colour::CaptionText },
    Element { .name = "Picture5", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 8400, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture6", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 8160, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture7", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 7920, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture8", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 7920, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture9", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 8400, .top = 360, .width = 2055, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture10", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 8160, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture11", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 9840, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture12", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 9600, .top = 360, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
};

// The velocities have to be equal for the group to hold its shape, since equal steps leave the
// distances between ships unchanged. After ten ticks the live ship has gone from 8640 to 6840 and
// Picture7 from 7920 to 6120, still 720 apart. A ship with another value would slide out of the
// group a little more on each tick. After Picture2 the numbers must rise, as checkDrift demands;
// Picture3 is skipped because it is the shot, and an entry for it would be reported as no ship.
constexpr std::array<DriftEntry, 15> drift = {
    DriftEntry { "Picture2", -180 },  DriftEntry { "Picture4", -180 },
    DriftEntry { "Picture5", -180 },  DriftEntry { "Picture6", -180 },
    DriftEntry { "Picture7", -180 },  DriftEntry { "Picture8", -180 },
    DriftEntry { "Picture9", -180 },  DriftEntry { "Picture10", -180 },
    DriftEntry { "Picture11", -180 }, DriftEntry { "Picture12", -180 },
    DriftEntry { "Picture13", -180 }, DriftEntry { "Picture14", -180 },
    DriftEntry { "Picture15", -180 }, DriftEntry { "Picture16", -180 },
    DriftEntry { "Picture17", -180 },
};

// This layout has no line, so the table is as long as the layout and each of the twenty elements
// must appear exactly once, picture boxes included. A new element needs an entry here as well as
// in the layout, and a new ship needs a third one in the drift table. The sequence is free as far
// as checkTabOrder goes: it differs from the layout's, with the launcher ninth and the fire button
// right after it.
constexpr std::array<std::string_view, 20> tabOrder = {
    "Picture12", "Picture11", "Picture10", "Picture9",  "Picture8",  "Picture7",  "Picture6",
    "Picture5",  "Picture1",  "Command3",  "Command2",  "Command1",  "Picture2",  "Picture3",
    "Picture4",  "Picture13", "Picture14", "Picture15", "Picture16", "Picture17",
};

} // namespace
// clang-format on

const StageDefinition Stages::form4 = {
        .id = FormId::Form4,
        .name = "Form4",
        .caption = "できるか！！",
        .back = Colour::CaptionText,
        .clientWidth = 12255,
        .clientHeight = 8070,
        .placement = {.left = 2190, .top = 1200},
        .layout = layout,
        .drift = drift,
        .reward = {.kind = RewardKind::MessageBox,
                   .message = "　　　ナイスバスティング　　　　",
                   .caption = "よく暴けたな"},
        .tabOrder = tabOrder,
};

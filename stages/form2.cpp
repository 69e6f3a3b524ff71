// Practice stage. Two ships: the live one sails left at 60 a tick and comes back at the right,
// a decoy sails right on a lower row and leaves for good. "←"/"→" move the plane 100 twips, the
// fire button climbs one twip a step, a hit scores +1 hit and +20 points.
#include "stages.h"

#include <array>
#include <string_view>

// The tables below keep one element to a row or two, like the layout they describe.
// clang-format off
namespace {

using enum ElementKind;
using enum Role;

// Menu items follow a looser rule than buttons: checkBindings accepts any command here except
// None, while OpenWindow or ShowNotice on a button of this stage would be reported. The entry for
// the stage already on screen shows a notice instead of opening a window.
constexpr std::array<MenuItem, 2> stageMenuItems = {
    MenuItem { .name = "Menu_stage2",
            .caption = "Stage 2",
            .click = { .command = Command::OpenWindow, .window = FormId::Form3 } },
    MenuItem { .name = "Menu_stage1",
            .caption = "Stage 1",
            .click = { .command = Command::ShowNotice,
                    .message = "このステージです！！",
                    .caption = "警告",
                    .beepFirst = true } },
};

// The initializer names stageMenuItems, so that table has to stay above this one. Both have static
// storage and last for the whole run.
constexpr std::array<Menu, 1> menuBar = {
    Menu { .name = "Menu_stagea1", .title = "ステージ選択", .items = stageMenuItems },
};

// The names carry meaning: checkPictureBoxes works out role and image from the number after
// "Picture", so renumbering a box means changing both. The shot starts inside the launcher's
// rectangle: 4320 to 4455 lies within 4080 to 4575, and 6600 to 6855 within 6480 to 6975. Label3
// and Label5 are the counters the Scoreboard reward requires, and their starting captions must
// stay exactly "0 " (with the space) and "0".
constexpr std::array<Element, 14> layout = {
    Element { .name = "Picture4", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = -240, .top = 960, .width = 2175, .height = 495, .back = Colour::WindowBackground },
    Element { .name = "Picture3", .kind = PictureBox, .role = Shot, .image = ImageId::Shot,
            .left = 4320, .top = 6600, .width = 135, .height = 255, .back = Colour::MenuText },
    Element { .name = "Picture2", .kind = PictureBox, .role = LiveTarget, .image = ImageId::Ship,
            .left = 5040, .top = 480, .width = 2175, .height = 495, .back = Colour::WindowBackground },
    Element { .name = "Command1", .kind = Button, .caption = "←",
            .left = 720, .top = 7080, .width = 1215, .height = 495,
            .click = { .command = Command::MoveLauncher, .step = -100 } },
    Element { .name = "Command2", .kind = Button, .caption = "→",
            .left = 5040, .top = 7080, .width = 1215, .height = 495,
            .click = { .command = Command::MoveLauncher, .step = 100 } },
    Element { .name = "Command3", .kind = Button, .caption = "発射(１撃)",
            .left = 2880, .top = 7080, .width = 1215, .height = 495,
            .click = { .command = Command::FireShot, .step = 1 } },
    Element { .name = "Picture1", .kind = PictureBox, .role = Launcher, .image = ImageId::Launcher,
            .left = 4080, .top = 6480, .width = 495, .height = 495, .back = Colour::CaptionText },
    Element { .name = "Label6", .kind = Label, .caption = "スコア",
            .left = 120, .top = 6000, .width = 735, .height = 255, .font = { .points = 12 } },
    Element { .name = "Label5", .kind = Label, .caption = "0",
            .left = 960, .top = 6000, .width = 735, .height = 375, .font = { .points = 15.75f } },
    Element { .name = "Label4", .kind = Label, .caption = "撃破度",
            .left = 120, .top = 6360, .width = 735, .height = 255, .font = { .points = 12 } },
    Element { .name = "Label3", .kind = Label, .caption = "0 ",
            .left = 960, .top = 6360, .width = 735, .height = 375, .font = { .points = 15.75f } },
    Element { .name = "Label2", .kind = Label,
            .caption = "発射すると黒い線を描きながら進むのは、小ネタ（＾＾Y~~~~~~~~~~~",
            .left = 240, .top = 8280, .width = 6855, .height = 255 },
    Element { .name = "Label1", .kind = Label,
            .caption = "ポイント　　発射した後は、潜水艦が止まるので簡単！！",
            .left = 240, .top = 7800, .width = 6975, .height = 375, .font = { .points = 14.25f } },
    Element { .name = "Line1", .kind = Line, .from = { .x = 0, .y = 7680 },
            .to = { .x = 7440, .y = 7680 } },
};

// The live ship has to come first and the sign gives the direction. From -240 at 60 a tick, the
// decoy's left edge reaches the window's right edge at 7500 after 7740 / 60 = 129 ticks.
constexpr std::array<DriftEntry, 2> drift = {
    DriftEntry { "Picture2", -60 },
    DriftEntry { "Picture4", 60 },
};

// One entry fewer than the layout, because Line1 must stay out. checkTabOrder counts the names but
// does not look at their sequence, so a swap of two entries passes unnoticed.
constexpr std::array<std::string_view, 13> tabOrder = {
    "Picture1", "Command3", "Command2", "Command1", "Picture2", "Picture3", "Label1", "Label2",
    "Picture4", "Label3", "Label4", "Label5", "Label6",
};

} // namespace
// clang-format on

const StageDefinition Stages::form2 = {
        .id = FormId::Form2,
        .name = "Form2",
        .caption = "ピコラド",
        .back = Colour::CaptionText,
        .clientWidth = 7500,
        .clientHeight = 8595,
        .placement = {.left = 3345, .top = 1695},
        .menu = menuBar,
        .layout = layout,
        .drift = drift,
        .reward = {.kind = RewardKind::Scoreboard, .points = 20},
        .tabOrder = tabOrder,
};

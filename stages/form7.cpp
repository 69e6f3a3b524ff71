// Stage 2 fleet. Twenty ships: fifteen sail left at seven speeds and come back at the right,
// five decoys sail right and leave for good. The live ship shares its row with two decoys of its
// own speed that sail behind it. "←"/"→" move the plane 150 twips, the fire button climbs two
// twips a step, a hit scores +1 hit and +20 points.
#include "stages.h"

#include <array>
#include <string_view>

// The tables below keep one element to a row or two, like the layout they describe.
// clang-format off
namespace {

using enum ElementKind;
using enum Role;

// Picture9 and Picture10 start at 7800 and 8160 on the live ship's row, so of its span from 7560
// to 9735 the first 240 twips are clear of both. Picture7 is on that row too, but comes from the
// left: its right edge is at 735, and the gap of 6825 closes by 160 + 85 = 245 a tick, so the two
// overlap from the 28th tick. Pictures 17, 18, 19, 21 and 22 start beyond the 10350 wide window
// and sail into view. Picture21's row, 6600 to 7095, overlaps the launcher's, 6360 to 6855.
constexpr std::array<Element, 32> layout = {
    Element { .name = "Picture22", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 10440, .top = 3840, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture21", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 10560, .top = 6600, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture20", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 10320, .top = 5400, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture17", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 10680, .top = 1560, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture18", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 10800, .top = 4320, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture19", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 10560, .top = 3120, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture4", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 360, .top = 1200, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture3", .kind = PictureBox, .role = Shot, .image = ImageId::Shot,
            .left = 7200, .top = 6480, .width = 135, .height = 255, .back = Colour::MenuText },
    Element { .name = "Picture2", .kind = PictureBox, .role = LiveTarget, .image = ImageId::Ship,
            .left = 7560, .top = 600, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Command1", .kind = Button, .caption = "←", .left = 840, .top = 7560,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = -150 } },
    Element { .name = "Command2", .kind = Button, .caption = "→", .left = 8760, .top = 7560,
            .width = 1215, .height = 495, .click = { .command = Command::MoveLauncher,
            .step = 150 } },
    Element { .name = "Command3", .kind = Button, .caption = "発射", .left = 3960, .top = 7560,
            .width = 1215, .height = 495, .click = { .command = Command::FireShot, .step = 2 } },
    Element { .name = "Picture1", .kind = PictureBox, .role = Launcher, .image = ImageId::Launcher,
            .left = 6960, .top = 6360, .width = 495, .height = 495, .back = Colour::CaptionText },
    Element { .name = "Picture5", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 360, .top = 1800, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture6", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 360, .top = 2280, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture7", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = -1440, .top = 600, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture8", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 360, .top = 2880, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture9", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 7800, .top = 600, .width = 2055, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture10", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 8160, .top = 600, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture11", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 7800, .top = 1680, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture12", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 7800, .top = 2280, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture13", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 5040, .top = 1200, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture14", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 8160, .top = 3000, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture15", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 5520, .top = 3120, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Picture16", .kind = PictureBox, .role = Decoy, .image = ImageId::Ship,
            .left = 7680, .top = 4080, .width = 2175, .height = 495,
            .back = Colour::WindowBackground },
    Element { .name = "Label3", .kind = Label, .caption = "0 ", .left = 960, .top = 6840,
            .width = 735, .height = 375, .back = Colour::CaptionText,
            .font = { .points = 15.75f } },
    Element { .name = "Label4", .kind = Label, .caption = "撃破度", .left = 120, .top = 6840,
            .width = 735, .height = 255, .back = Colour::CaptionText, .font = { .points = 12 } },
    Element { .name = "Label5", .kind = Label, .caption = "0", .left = 960, .top = 6480,
            .width = 735, .height = 375, .back = Colour::CaptionText,
            .font = { .points = 15.75f } },
    Element { .name = "Label6", .kind = Label, .caption = "スコア", .left = 120, .top = 6480,
            .width = 735, .height = 255, .back = Colour::CaptionText, .font = { .points = 12 } },
    Element { .name = "Label2", .kind = Label, .caption = "発射すると黒い線を描きながら進むのは、小ネタ（＾＾Y~~~~~~~~~~~",
            .left = 720, .top = 8760, .width = 6855, .height = 255, .back = Colour::CaptionText },
    Element { .name = "Label1", .kind = Label, .caption = "ポイント　　発射した後は、潜水艦が止まるので簡単！！", .left = 600,
            .top = 8280, .width = 6975, .height = 375, .back = Colour::CaptionText,
            .font = { .points = 14.25f } },
    Element { .name = "Line1", .kind = Line, .from = { .x = 0, .y = 8160 },
            .to = { .x = 10320, .y = 8160 } },
};

// Picture2, Picture9 and Picture10 need the same velocity, or the decoys would drift away from the
// live ship they trail. Pictures 4 to 8 are the rightward ones; the quickest, Picture8, goes from
// 360 to the window edge at 10350 in 9990 / 90 = 111 ticks, and the slowest, Picture4, needs 250.
// Picture17 is the fastest of all: its right edge starts at 12855 and passes the left side of the
// window on the 28th tick. Values may be retuned freely between -2000 and 160 except for zero, but
// the rows must keep their rising numbers after Picture2.
constexpr std::array<DriftEntry, 20> drift = {
    DriftEntry { "Picture2", -160 },  DriftEntry { "Picture4", 40 },
    DriftEntry { "Picture5", 50 },    DriftEntry { "Picture6", 60 },
    DriftEntry { "Picture7", 85 },    DriftEntry { "Picture8", 90 },
    DriftEntry { "Picture9", -160 },  DriftEntry { "Picture10", -160 },
    DriftEntry { "Picture11", -130 }, DriftEntry { "Picture12", -130 },
    DriftEntry { "Picture13", -90 },  DriftEntry { "Picture14", -170 },
    DriftEntry { "Picture15", -170 }, DriftEntry { "Picture16", -170 },
    DriftEntry { "Picture17", -470 }, DriftEntry { "Picture18", -370 },
    DriftEntry { "Picture19", -300 }, DriftEntry { "Picture20", -300 },
    DriftEntry { "Picture21", -300 }, DriftEntry { "Picture22", -300 },
};

// Thirty-one names for thirty-two elements, since Line1 must not be listed. The sequence follows
// neither the numbers nor the layout: Picture19, Picture18 and Picture17 come before Picture20,
// and the two counters Label5 and Label3 stand among the last four. checkTabOrder finds a missing,
// repeated or unknown name but accepts any permutation, so a changed sequence has to be noticed by
// eye. Adding a ship to this stage takes an entry here, one in the layout and one in the drift
// table, and the sizes given in the three array types must grow with them.
constexpr std::array<std::string_view, 31> tabOrder = {
    "Picture16", "Picture15", "Picture14", "Picture13", "Picture12", "Picture11", "Picture10",
    "Picture9",  "Picture8",  "Picture7",  "Picture6",  "Picture5",  "Picture1",  "Command3",
    "Command2",  "Command1",  "Picture2",  "Picture3",  "Picture4",  "Label1",    "Label2",
    "Picture19", "Picture18", "Picture17", "Picture20", "Picture21", "Picture22", "Label6",
    "Label5",    "Label4",    "Label3",
};

} // namespace
// clang-format on

const StageDefinition Stages::form7 = {
        .id = FormId::Form7,
        .name = "Form7",
        .caption = "ピコラド",
        .back = Colour::CaptionText,
        .clientWidth = 10350,
        .clientHeight = 9450,
        .placement = {.byWindowManager = true},
        .layout = layout,
        .drift = drift,
        .reward = {.kind = RewardKind::Scoreboard, .points = 20},
        .tabOrder = tabOrder,
};

// Title window. Three stage buttons in a row, four wide ones stacked between two slanting
// lines, a title label, two rules, a menu bar; everything on pure green.
#include "stages.h"

#include <array>
#include <string_view>

// The tables below keep one element to a row or two, like the layout they describe.
// clang-format off
namespace {

using enum ElementKind;

// Every button and label of the title window carries its own font.
constexpr FontSpec ButtonFont = { .points = 20.25f };
// Same size as ButtonFont, so upright and slanted buttons match in height of type; the fields not
// named here keep FontSpec's defaults, neither bold nor underlined.
constexpr FontSpec SlantedButtonFont = { .points = 20.25f, .italic = true };

// Menus refer to these items through a span, which copies nothing, so the array has to stay at
// namespace scope and be defined before menuBar. Ending the program needs no stage value, so the
// rest of the binding keeps its defaults.
constexpr std::array<MenuItem, 1> fileItems = {
    MenuItem { .name = "Menu_End", .caption = "終了(&X)", .click = { .command = Command::EndProgram } },
};

// The window field alone names what an item opens; the caption is only text. A row with OpenWindow
// but no window would fall back to Binding's default, Form1, which is this title window itself.
constexpr std::array<MenuItem, 3> stageItems = {
    MenuItem { .name = "Menu_stage1",
            .caption = "Stage 1",
            .click = { .command = Command::OpenWindow, .window = FormId::Form2 } },
    MenuItem { .name = "Menu_stage2",
            .caption = "Stage 2",
            .click = { .command = Command::OpenWindow, .window = FormId::Form3 } },
    MenuItem { .name = "Menu_stage3",
            .caption = "Stage 3",
            .click = { .command = Command::OpenWindow, .window = FormId::Form3 } },
};

// The outer caption is the menu text and the one inside click is the title of the box; they are
// separate fields that happen to hold the same words. The two message literals join into one
// string with no break between them. As beepFirst is left out, the box is asked for without a
// beep.
constexpr std::array<MenuItem, 1> helpItems = {
    MenuItem { .name = "Menu3_gagagaga",
            .caption = "バージョン情報",
            .click = { .command = Command::ShowNotice,
                    .message = "Ver 11.1.5 ピコラド　軍艦の群れから本物の一隻を撃ち抜く、"
                               "ちいさな射撃ゲームです。自由に遊んでください。",
                    .caption = "バージョン情報" } },
};

// The size must follow the rows: one row too many does not compile, but one too few leaves an
// entry with empty name, title and items. The same holds for the other arrays here.
constexpr std::array<Menu, 3> menuBar = {
    Menu { .name = "Menu_mein1", .title = "ファイル", .items = fileItems },
    Menu { .name = "Menu_Stage", .title = "ステージ選択", .items = stageItems },
    Menu { .name = "Menu3_gaga", .title = "ヘルプ", .items = helpItems },
};

// Rows are found by name from tabOrder and defaultButton, so a renamed element must be renamed
// there too. The four wide buttons sit 600 twips apart, at tops 4560, 5160, 5760 and 6360, and
// widen downwards as Line3 and Line4 spread. With no picture box in the table, the launcher, shot
// and live target indices all stay -1. Label3 is also the name Scoreboard uses for its hit count,
// but this definition leaves the reward at None, so the caption here is not counted up.
constexpr std::array<Element, 14> layout = {
    Element { .name = "Command7", .kind = Button, .caption = "ブラインド状態で破壊せよ",
            .left = 1920, .top = 4560, .width = 4575, .height = 495, .font = ButtonFont,
            .click = { .command = Command::OpenWindow, .window = FormId::Form10 } },
    Element { .name = "Command6", .kind = Button, .caption = "Stage 3",
            .left = 5640, .top = 1440, .width = 2055, .height = 615, .font = ButtonFont,
            .click = { .command = Command::OpenWindow, .window = FormId::Form3 } },
    Element { .name = "Command5", .kind = Button, .caption = "高速移動を捕らえろ ２",
            .left = 1200, .top = 5760, .width = 5895, .height = 495, .font = SlantedButtonFont,
            .click = { .command = Command::OpenWindow, .window = FormId::Form6 } },
    Element { .name = "Command4", .kind = Button, .caption = "高速移動を捕らえろ",
            .left = 960, .top = 6360, .width = 6375, .height = 495, .font = SlantedButtonFont,
            .click = { .command = Command::OpenWindow, .window = FormId::Form5 } },
    Element { .name = "Command3", .kind = Button, .caption = "カゲブウシンの術を暴け",
            .left = 1560, .top = 5160, .width = 5175, .height = 495, .font = SlantedButtonFont,
            .click = { .command = Command::OpenWindow, .window = FormId::Form4 } },
    Element { .name = "Command2", .kind = Button, .caption = "Stage 2 ",
            .left = 3240, .top = 1440, .width = 1815, .height = 615, .font = ButtonFont,
            .click = { .command = Command::OpenWindow, .window = FormId::Form7 } },
    // Its stored black back colour is not shown by a standard push button.
    Element { .name = "Command1", .kind = Button, .caption = "練習",
            .left = 480, .top = 1440, .width = 1575, .height = 615, .back = Colour::Black,
            .font = ButtonFont, .click = { .command = Command::OpenWindow, .window = FormId::Form2 } },
    Element { .name = "Label3", .kind = Label, .caption = "おもしろ射撃！",
            .left = 3120, .top = 3840, .width = 2175, .height = 375, .back = Colour::PureGreen,
            .font = { .points = 15.75f } },
    Element { .name = "Line4", .kind = Line, .from = { .x = 6240, .y = 3600 },
            .to = { .x = 7560, .y = 6840 } },
    Element { .name = "Line3", .kind = Line, .from = { .x = 720, .y = 6840 },
            .to = { .x = 1920, .y = 3600 } },
    Element { .name = "Label2", .kind = Label, .caption = "まだまだ行くYO!",
            .left = 2640, .top = 7320, .width = 3375, .height = 495, .back = Colour::PureGreen,
            .font = { .points = 24 } },
    Element { .name = "Line2", .kind = Line, .from = { .x = 0, .y = 7080 },
            .to = { .x = 8280, .y = 7080 } },
    // Runs past the right edge of the window and is cut off there.
    Element { .name = "Line1", .kind = Line, .from = { .x = 0, .y = 3240 },
            .to = { .x = 9840, .y = 3240 } },
    Element { .name = "Label1", .kind = Label, .caption = "ピコラド",
            .left = 2400, .top = 120, .width = 3255, .height = 1095, .back = Colour::PureGreen,
            .text = Colour::Highlight, .font = { .points = 48, .italic = true, .underline = true } },
};

// Holds the seven buttons and three labels; the four lines are left out, hence 10 names for 14
// layout rows. The order is independent of the layout's, and a new button or label needs its name
// added here and the size raised.
constexpr std::array<std::string_view, 10> tabOrder = {
    "Label1", "Command1", "Command2", "Command3", "Command4", "Command5", "Command6", "Label2",
    "Command7", "Label3",
};

} // namespace
// clang-format on

const StageDefinition Stages::form1 = {
        .id = FormId::Form1,
        .name = "Form1",
        .caption = "ピコラド",
        .back = Colour::PureGreen,
        .clientWidth = 8310,
        .clientHeight = 8085,
        .placement = {.left = 2580, .top = 1125},
        .menu = menuBar,
        .layout = layout,
        .tabOrder = tabOrder,
        .defaultButton = "Command4",
        .loadInterval = 0,
};

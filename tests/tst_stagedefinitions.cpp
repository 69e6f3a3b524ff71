// Every window's definition, checked as a whole against the rules that all of them keep:
// names, roles and images, the drift table, the tab order, the button bindings, the fonts, the
// pixel grid and the scoreboard's starting captions; and the title window's table, control by
// control.
#include "gameconstants.h"
#include "stages.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>

// Checks the tables that describe the game's windows, without opening a window. The rules test
// takes one definition per data row, carried as a pointer, which is why the pointer type is
// declared to Qt's meta-type system. A failed check leaves the test function at once, so lookups
// are verified before the pointer they return is used, and later checks build on earlier ones. The
// other two tests compare the title window with expected values written out here, so a change to
// that window's definition has to be made in both places. The small helpers look elements up by
// name and read the number in a name, from which the rules derive roles and images.
Q_DECLARE_METATYPE(const StageDefinition *)

namespace {

// Copies the view's bytes, so the result ends in a null byte and can go where a C string is
// wanted. A std::string_view alone does not promise that.
QByteArray text(std::string_view value)
{
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

// The number of a name such as "Picture12"; -1 where it does not start with the prefix.
int numberOf(std::string_view name, std::string_view prefix)
{
    // A bare prefix counts as no number: "Picture" gives -1, not 0.
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size())
        return -1;
    int number = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return -1;
        // Decimal digits from the left: for "Picture12", 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12. One
        // character that is no digit rejects the whole name, so "Picture1a" gives -1.
        number = number * 10 + (c - '0');
    }
    return number;
}

// A linear search that returns the first element of that name, or null. The pointer leads into the
// definition's own layout and is good only as long as the definition is.
const Element *find(const StageDefinition &definition, std::string_view name)
{
    for (const Element &e : definition.layout) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// True for a whole multiple of TwipsPerPixel. Zero passes too, so callers that need a real size
// also test for more than zero.
bool onTheGrid(float twips)
{
    return std::fmod(twips, TwipsPerPixel) == 0.0f;
}

// Written out here rather than taken from the definitions, so that a definition whose id and name
// disagree is caught. A new window needs its entry here, or its row fails at the id lookup.
const std::map<FormId, std::string_view> formNames = {
        {FormId::Form1, "Form1"}, {FormId::Form2, "Form2"},   {FormId::Form3, "Form3"},
        {FormId::Form4, "Form4"}, {FormId::Form5, "Form5"},   {FormId::Form6, "Form6"},
        {FormId::Form7, "Form7"}, {FormId::Form10, "Form10"},
};

} // namespace

class tst_StageDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void everyDefinitionKeepsTheStageRules_data();
    void everyDefinitionKeepsTheStageRules();
    void titleWindowHoldsItsControls_data();
    void titleWindowHoldsItsControls();
    void titleWindowHoldsItsPlaceDefaultButtonAndMenus();
};

// One row per window, labelled with the window's name, so a failure says which definition broke a
// rule. Form1 gets a row of its own, ahead of those from Stages::all().
void tst_StageDefinitions::everyDefinitionKeepsTheStageRules_data()
{
    QTest::addColumn<const StageDefinition *>("stage");
    QTest::newRow("Form1") << Stages::definition(FormId::Form1);
    for (const StageDefinition *definition : Stages::all())
        QTest::newRow(text(definition->name).constData()) << definition;
}

// The same rules for every row; where the title window differs, the flag "title" switches the
// expectation. The names are checked first because the roles, the drift table and the tab order
// all refer to elements by name.
void tst_StageDefinitions::everyDefinitionKeepsTheStageRules()
{
    QFETCH(const StageDefinition *, stage);
    const StageDefinition &d = *stage;
    // The title window has no clock, no picture box and no ship; its buttons open windows.
    const bool title = d.id == FormId::Form1;

    // The window: its name goes with its id, and the id finds this very definition.
    const auto known = formNames.find(d.id);
    QVERIFY2(known != formNames.end(), "no stage window has this id");
    QCOMPARE(text(d.name), text(known->second));
    // Compares addresses, not contents: a second, equal copy of the definition would fail.
    QCOMPARE(Stages::definition(d.id), stage);
    QVERIFY(!d.caption.empty());
    QCOMPARE(d.loadInterval, title ? 0 : TickInterval);
    QVERIFY(d.clientWidth > 0 && onTheGrid(d.clientWidth));
    QVERIFY(d.clientHeight > 0 && onTheGrid(d.clientHeight));
    // A position is required only where the definition sets one itself; otherwise its left and top
    // are not looked at.
    if (!d.placement.byWindowManager)
        QVERIFY(d.placement.left >= 0 && d.placement.top >= 0);

    // Names are unique; the timer is no element.
    std::set<std::string_view> names;
    for (const Element &e : d.layout) {
        QVERIFY2(!e.name.empty(), "an element without a name");
        // insert() reports false in second when the name is already in the set. A duplicate would
        // stay hidden from find(), which stops at the first match.
        QVERIFY2(names.insert(e.name).second, "name listed twice: " + text(e.name));
        QVERIFY2(e.name != "Timer1", "the timer is listed as an element");
    }

    // Roles and images follow from the names.
    for (const Element &e : d.layout) {
        const QByteArray name = text(e.name);
        // Labels, buttons and lines carry neither role nor image, and the rest of the loop body is
        // for picture boxes alone.
        if (e.kind != ElementKind::PictureBox) {
            QVERIFY2(e.role == Role::None && e.image == ImageId::None, name);
            continue;
        }
        QVERIFY2(!title, "a picture box in the title window: " + name);
        const int number = numberOf(e.name, "Picture");
        // Also turns away the -1 that numberOf() gives for a name of another form.
        QVERIFY2(number >= 1 && number <= 22, "picture box name: " + name);
        // A picture box is a decoy with the ship's image unless its number says otherwise.
        // Picture2 changes only the role and keeps the ship's image, and so does Picture10 in
        // Form10; in another window Picture10 is an ordinary decoy.
        Role role = Role::Decoy;
        ImageId image = ImageId::Ship;
        if (number == 1) {
            role = Role::Launcher;
            image = ImageId::Launcher;
        } else if (number == 3) {
            role = Role::Shot;
            image = ImageId::Shot;
        } else if (number == 2) {
            role = Role::LiveTarget;
        } else if (number == 10 && d.id == FormId::Form10) {
            role = Role::Cover;
        }
        QVERIFY2(e.role == role, "role of " + name);
        QVERIFY2(e.image == image, "image of " + name);
        QVERIFY2(e.width > 0 && e.height > 0, "size of " + name);
        // Only the size has to lie on the grid; left and top are not checked here.
        QVERIFY2(onTheGrid(e.width) && onTheGrid(e.height), "size off the pixel grid: " + name);
    }
    for (std::string_view sprite : {"Picture1", "Picture2", "Picture3"})
        QVERIFY2(title || find(d, sprite), "missing " + text(sprite));

    // The drift table: the live ship first, then the decoys in ascending number, each once,
    // every ship of the window in it and nothing else.
    QCOMPARE(d.drift.empty(), title);
    // front() on an empty table is undefined, and the title window's table is empty.
    if (!d.drift.empty())
        QCOMPARE(text(d.drift.front().ship), QByteArray("Picture2"));
    // Starts at 2 because the first entry has just been found to be Picture2, and the loop
    // compares from the second entry on. The comparison is strict, so it rules out repeats as
    // well: 2, 4, 5 passes, while 2, 4, 4 stops at 4 > 4.
    int lastNumber = 2;
    for (std::size_t i = 0; i < d.drift.size(); ++i) {
        const DriftEntry &entry = d.drift[i];
        const QByteArray name = text(entry.ship);
        const Element *ship = find(d, entry.ship);
        QVERIFY2(ship, "drift entry names no element: " + name);
        QVERIFY2(ship->kind == ElementKind::PictureBox, "drift entry is no picture box: " + name);
        QVERIFY2(ship->role == Role::LiveTarget || ship->role == Role::Decoy,
                 "drift entry is the launcher, the shot or the cover: " + name);
        // The range is not symmetric: -2000 is allowed, but 161 is not. A ship at rest, with
        // velocity 0, is not allowed either.
        QVERIFY2(entry.velocity != 0 && entry.velocity >= -2000 && entry.velocity <= 160,
                 "velocity of " + name);
        if (i > 0) {
            const int number = numberOf(entry.ship, "Picture");
            QVERIFY2(number > lastNumber, "drift table out of order at " + name);
            lastNumber = number;
        }
    }
    // The other direction: the loop above shows that each entry names a ship, this one that each
    // ship has an entry.
    for (const Element &e : d.layout) {
        if (e.role != Role::LiveTarget && e.role != Role::Decoy)
            continue;
        const bool drifts
                = std::any_of(d.drift.begin(), d.drift.end(),
                              [&](const DriftEntry &entry) { return entry.ship == e.name; });
        QVERIFY2(drifts, "ship without a velocity: " + text(e.name));
    }

    // The tab order holds every element once, labels included, and no line.
    std::multiset<std::string_view> tabbed(d.tabOrder.begin(), d.tabOrder.end());
    // A multiset, unlike a set, keeps repeats, so the counts below can tell once from twice. This
    // loop finds entries that name no element, which those counts would miss because they start
    // from the layout.
    for (std::string_view name : d.tabOrder)
        QVERIFY2(find(d, name), "tab order names no element: " + text(name));
    for (const Element &e : d.layout) {
        const std::size_t times = tabbed.count(e.name);
        if (e.kind == ElementKind::Line)
            QVERIFY2(times == 0, "line in the tab order: " + text(e.name));
        else
            QVERIFY2(times == 1, "not once in the tab order: " + text(e.name));
    }
    // A window may have no default button; an empty name means that.
    if (!d.defaultButton.empty()) {
        const Element *button = find(d, d.defaultButton);
        QVERIFY2(button && button->kind == ElementKind::Button, "default button");
    }

    // Every stage button moves or fires, with a step in range; every title button opens a stage.
    for (const Element &e : d.layout) {
        const QByteArray name = text(e.name);
        if (e.kind != ElementKind::Button) {
            QVERIFY2(e.click.command == Command::None, "binding on a non-button: " + name);
            continue;
        }
        QVERIFY2(numberOf(e.name, "Command") >= 1, "button name: " + name);
        QVERIFY2(!e.caption.empty(), "button without a caption: " + name);
        // Holds in both directions: each title button opens a window, and no stage button does. In
        // the switch below, OpenWindow is therefore reached for the title window only.
        QVERIFY2(title == (e.click.command == Command::OpenWindow), "binding of " + name);
        switch (e.click.command) {
        case Command::MoveLauncher:
            // The step may have either sign, so -300 and 300 are both the limit, but a step of 0
            // would leave the launcher where it is.
            QVERIFY2(e.click.step != 0 && std::abs(e.click.step) <= 300, "move step of " + name);
            break;
        case Command::FireShot:
            QVERIFY2(e.click.step >= 1 && e.click.step <= 900, "flight step of " + name);
            break;
        case Command::OpenWindow:
            // The target must have a definition, and it may not be the title window itself.
            QVERIFY2(e.click.window != FormId::Form1 && Stages::definition(e.click.window),
                     "opens no stage: " + name);
            break;
        default:
            QFAIL("a button that neither moves nor fires: " + name);
        }
    }
    // A menu item may have any command except none, unlike the buttons, whose commands depend on
    // the window.
    for (const Menu &menu : d.menu) {
        for (const MenuItem &item : menu.items)
            QVERIFY2(item.click.command != Command::None, "menu item: " + text(item.name));
    }

    // Fonts come in the game's sizes only.
    for (const Element &e : d.layout) {
        // Exact float comparison works because each of these sizes has an exact binary form, 14.25
        // and 15.75 included. The 0 is needed for elements without a font size, such as the title
        // window's lines.
        constexpr float sizes[] = {0, 9, 12, 14.25f, 15.75f, 20.25f, 24, 48};
        QVERIFY2(std::find(std::begin(sizes), std::end(sizes), e.font.points) != std::end(sizes),
                 "font size of " + text(e.name));
    }

    // The reward, and the scoreboard's two counters in their starting captions.
    switch (d.reward.kind) {
    case RewardKind::Scoreboard: {
        QVERIFY(d.reward.points > 0);
        const Element *hits = find(d, "Label3");
        const Element *score = find(d, "Label5");
        QVERIFY(hits && hits->kind == ElementKind::Label);
        QVERIFY(score && score->kind == ElementKind::Label);
        // The hit counter starts with a trailing space and the score without one; the comparison
        // is by bytes, so the space counts.
        QCOMPARE(text(hits->caption), QByteArray("0 "));
        QCOMPARE(text(score->caption), QByteArray("0"));
        break;
    }
    case RewardKind::MessageBox:
        QVERIFY(!d.reward.message.empty());
        break;
    case RewardKind::None:
        break;
    }
}

// One row per control, in the same front-to-back order as the list in the last test. The tab
// places run from 0 to 9 over the seven buttons and three labels, and the four lines have -1.
void tst_StageDefinitions::titleWindowHoldsItsControls_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("caption");
    // Left, top, width and height; a line's two end points.
    QTest::addColumn<QList<float>>("box");
    QTest::addColumn<float>("points");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<int>("tab"); // the place in the tab order; -1 for none
    QTest::addColumn<QByteArray>("opens"); // the window a click opens, if any

    using Box = QList<float>;
    QTest::newRow("Command7") << QByteArray("Command7") << QByteArray("ブラインド状態で破壊せよ")
                              << Box {1920, 4560, 4575, 495} << 20.25f << false << false << 8
                              << QByteArray("Form10");
    QTest::newRow("Command6") << QByteArray("Command6") << QByteArray("Stage 3")
                              << Box {5640, 1440, 2055, 615} << 20.25f << false << false << 6
                              << QByteArray("Form3");
    // An ASCII space before the full-width two.
    QTest::newRow("Command5") << QByteArray("Command5") << QByteArray("高速移動を捕らえろ ２")
                              << Box {1200, 5760, 5895, 495} << 20.25f << true << false << 5
                              << QByteArray("Form6");
    QTest::newRow("Command4") << QByteArray("Command4") << QByteArray("高速移動を捕らえろ")
                              << Box {960, 6360, 6375, 495} << 20.25f << true << false << 4
                              << QByteArray("Form5");
    QTest::newRow("Command3") << QByteArray("Command3") << QByteArray("カゲブウシンの術を暴け")
                              << Box {1560, 5160, 5175, 495} << 20.25f << true << false << 3
                              << QByteArray("Form4");
    // One trailing space.
    QTest::newRow("Command2") << QByteArray("Command2") << QByteArray("Stage 2 ")
                              << Box {3240, 1440, 1815, 615} << 20.25f << false << false << 2
                              << QByteArray("Form7");
    QTest::newRow("Command1") << QByteArray("Command1") << QByteArray("練習")
                              << Box {480, 1440, 1575, 615} << 20.25f << false << false << 1
                              << QByteArray("Form2");
    // A plain caption here, not a hit counter: the title window has no reward, so the scoreboard
    // rule does not apply to it.
    QTest::newRow("Label3") << QByteArray("Label3") << QByteArray("おもしろ射撃！")
                            << Box {3120, 3840, 2175, 375} << 15.75f << false << false << 9
                            << QByteArray();
    QTest::newRow("Line4") << QByteArray("Line4") << QByteArray() << Box {6240, 3600, 7560, 6840}
                           << 0.0f << false << false << -1 << QByteArray();
    // The end points are compared in order, so the same line listed from (1920, 3600) to (720,
    // 6840) would fail.
    QTest::newRow("Line3") << QByteArray("Line3") << QByteArray() << Box {720, 6840, 1920, 3600}
                           << 0.0f << false << false << -1 << QByteArray();
    // An ASCII exclamation mark.
    QTest::newRow("Label2") << QByteArray("Label2") << QByteArray("まだまだ行くYO!")
                            << Box {2640, 7320, 3375, 495} << 24.0f << false << false << 7
                            << QByteArray();
    QTest::newRow("Line2") << QByteArray("Line2") << QByteArray() << Box {0, 7080, 8280, 7080}
                           << 0.0f << false << false << -1 << QByteArray();
    // Runs past the window's right edge.
    QTest::newRow("Line1") << QByteArray("Line1") << QByteArray() << Box {0, 3240, 9840, 3240}
                           << 0.0f << false << false << -1 << QByteArray();
    QTest::newRow("Label1") << QByteArray("Label1") << QByteArray("ピコラド")
                            << Box {2400, 120, 3255, 1095} << 48.0f << true << true << 0
                            << QByteArray();
}

void tst_StageDefinitions::titleWindowHoldsItsControls()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, caption);
    QFETCH(QList<float>, box);
    QFETCH(float, points);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(int, tab);
    QFETCH(QByteArray, opens);

    const StageDefinition &d = *Stages::definition(FormId::Form1);
    const Element *e = find(d, std::string_view(name.constData(), std::size_t(name.size())));
    QVERIFY(e);
    QCOMPARE(text(e->caption), caption);
    // Brings both kinds of element into the one "box" column: a line is placed by its two end
    // points, everything else by corner and size.
    const QList<float> placed = e->kind == ElementKind::Line
            ? QList<float> {e->from.x, e->from.y, e->to.x, e->to.y}
            : QList<float> {e->left, e->top, e->width, e->height};
    QCOMPARE(placed, box);
    QCOMPARE(e->font.points, points);
    QCOMPARE(e->font.italic, italic);
    QCOMPARE(e->font.underline, underline);
    // No control of this window is bold, so this needs no column.
    QVERIFY(!e->font.bold);
    const auto inTabOrder = std::find(d.tabOrder.begin(), d.tabOrder.end(), e->name);
    // The distance from the start is the place in the order, so Label1 at the front gives 0. A
    // name that is not found gives the -1 the line rows expect.
    QCOMPARE(inTabOrder == d.tabOrder.end() ? -1 : int(inTabOrder - d.tabOrder.begin()), tab);
    if (opens.isEmpty()) {
        QCOMPARE(e->click.command, Command::None);
    } else {
        QCOMPARE(e->click.command, Command::OpenWindow);
        QCOMPARE(text(Stages::definition(e->click.window)->name), opens);
    }
}

// Covers what belongs to the window as a whole, and the order of its parts, which the row-by-row
// test cannot see.
void tst_StageDefinitions::titleWindowHoldsItsPlaceDefaultButtonAndMenus()
{
    const StageDefinition &d = *Stages::definition(FormId::Form1);
    QCOMPARE(text(d.caption), QByteArray("ピコラド"));
    QCOMPARE(d.back, Colour::PureGreen);
    QCOMPARE(d.clientWidth, 8310.0f);
    QCOMPARE(d.clientHeight, 8085.0f);
    QVERIFY(!d.placement.byWindowManager);
    QCOMPARE(d.placement.left, 2580.0f);
    QCOMPARE(d.placement.top, 1125.0f);
    QCOMPARE(text(d.defaultButton), QByteArray("Command4"));
    QCOMPARE(d.reward.kind, RewardKind::None);

    // Front to back.
    QByteArrayList order;
    for (const Element &e : d.layout)
        order << text(e.name);
    // Comparing the full list also catches an added control; the rows above look up only the names
    // they know.
    QCOMPARE(order,
             (QByteArrayList {"Command7", "Command6", "Command5", "Command4", "Command3",
                              "Command2", "Command1", "Label3", "Line4", "Line3", "Label2", "Line2",
                              "Line1", "Label1"}));

    // Each menu with its items and what a choice does, in order.
    QByteArrayList menus;
    // Flattens the menus into lines of text, a menu's own line first and its items indented by two
    // spaces below it, so that a single comparison covers names, captions, order and effects.
    for (const Menu &menu : d.menu) {
        menus << text(menu.name) + ' ' + text(menu.title);
        for (const MenuItem &item : menu.items) {
            QByteArray entry = "  " + text(item.name) + ' ' + text(item.caption) + ": ";
            switch (item.click.command) {
            case Command::OpenWindow:
                entry += "opens " + text(Stages::definition(item.click.window)->name);
                break;
            case Command::EndProgram:
                entry += "ends the program";
                break;
            case Command::ShowNotice:
                // With beepFirst set the line would read "beeps, shows ...". The expected text has
                // no "beeps", so this also requires the notice to come up without one.
                entry += QByteArray(item.click.beepFirst ? "beeps, " : "") + "shows "
                        + text(item.click.caption);
                // Only the start of the message is fixed; the text after it may change freely.
                QVERIFY(text(item.click.message).startsWith("Ver 11.1.5 "));
                break;
            default:
                entry += "nothing";
            }
            menus << entry;
        }
    }
    QCOMPARE(menus,
             (QByteArrayList {"Menu_mein1 ファイル", "  Menu_End 終了(&X): ends the program",
                              "Menu_Stage ステージ選択", "  Menu_stage1 Stage 1: opens Form2",
                              "  Menu_stage2 Stage 2: opens Form3",
                              "  Menu_stage3 Stage 3: opens Form3", "Menu3_gaga ヘルプ",
                              "  Menu3_gagagaga バージョン情報: shows バージョン情報"}));
}

// Creates no application object: these tests only read tables and need neither a display nor an
// event loop.
QTEST_APPLESS_MAIN(tst_StageDefinitions)
#include "tst_stagedefinitions.moc"

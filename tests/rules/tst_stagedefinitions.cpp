// Every window's definition against the rules that all of them keep (names, roles and images,
// the drift table, the tab order, the button bindings, the fonts, the pixel grid and the
// scoreboard's starting captions), each rule told by name where one definition breaks it; and
// the title window's table, control by control.
#include "stagerules.h"
#include "stages.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Holds the window definitions to their shared rules and pins the title window down value by
// value. Stages supplies the definitions and StageRules::brokenBy() judges them, first as they
// stand, where no rule may be broken, then as copies with one thing damaged, where the matching
// rule alone must be reported. Copy keeps tables of its own for this, and finished() ties them to
// the definition just before the check, so the damage has to be done first. The title window's
// tests read Form1 directly and compare it with figures written out here.
Q_DECLARE_METATYPE(const StageDefinition *)
Q_DECLARE_METATYPE(FormId)

namespace {

// The length goes along with the pointer, so the view needs no terminating zero. The bytes are
// copied without conversion, and the result may outlive the view.
QByteArray text(std::string_view value)
{
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

const Element *find(const StageDefinition &definition, std::string_view name)
{
    // The first element of that name wins, and null means that there is none, so callers check
    // before they dereference.
    for (const Element &e : definition.layout) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// The broken rules, one a line, for a failure's message.
QString listed(const std::vector<BrokenRule> &broken)
{
    // An empty list gives an empty string; otherwise each line reads "rule: detail".
    QString lines;
    for (const BrokenRule &b : broken)
        lines += QString::fromStdString(b.rule + ": " + b.detail) + '\n';
    return lines;
}

// A window's definition copied with tables of its own, for a test to break.
struct Copy
{
    // After construction the copied definition and its menus still refer to the source's tables.
    // Changes go into the vectors below and reach the definition through finished().
    explicit Copy(const StageDefinition &from)
        : definition(from), layout(from.layout.begin(), from.layout.end()),
          drift(from.drift.begin(), from.drift.end()),
          tabOrder(from.tabOrder.begin(), from.tabOrder.end())
    {
        // menus[i] and items[i] belong together by index, which finished() relies on, so both
        // lists grow in the same step.
        for (const Menu &menu : from.menu) {
            menus.push_back(menu);
            items.emplace_back(menu.items.begin(), menu.items.end());
        }
    }

    // The name must be in the layout, because the search result is dereferenced without a check.
    // The reference holds until the layout vector next grows or shrinks.
    Element &element(std::string_view name)
    {
        return *std::find_if(layout.begin(), layout.end(),
                             [name](const Element &e) { return e.name == name; });
    }
    // An element given another name, in the drift table and the tab order too.
    void rename(std::string_view name, std::string_view newName)
    {
        // The old name is replaced wherever the tables mention it, so that a row about names
        // doesn't also leave a dangling entry in the drift table or the tab order. The
        // definition's defaultButton is not followed. The names are views, so newName has to
        // outlive the copy, as the literals in the rows do.
        element(name).name = newName;
        for (DriftEntry &entry : drift) {
            if (entry.ship == name)
                entry.ship = newName;
        }
        std::replace(tabOrder.begin(), tabOrder.end(), name, newName);
    }
    // Removes each occurrence and does nothing when the name is not there.
    void untab(std::string_view name) { std::erase(tabOrder, name); }

    // The definition, over the copied tables as they are now.
    const StageDefinition &finished()
    {
        // The tables are nested, so both levels are tied: each menu to its item list, and the
        // definition to the menus. A vector that grows may move its storage, so a change made
        // after this call needs another call before the definition is read again.
        for (std::size_t i = 0; i < menus.size(); ++i)
            menus[i].items = items[i];
        definition.layout = layout;
        definition.drift = drift;
        definition.tabOrder = tabOrder;
        definition.menu = menus;
        return definition;
    }

    // Plain fields such as the caption, the client size or the reward are broken here directly.
    // Its table fields are overwritten by finished(), so a change made to them here would be lost.
    StageDefinition definition;
    std::vector<Element> layout;
    std::vector<DriftEntry> drift;
    std::vector<std::string_view> tabOrder;
    std::vector<Menu> menus;
    std::vector<std::vector<MenuItem>> items;
};

// What a row does to its copy to break one rule.
using Breakage = void (*)(Copy &);

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, outside the unnamed
// namespace. Without it the function pointer could not travel through a test column.
Q_DECLARE_METATYPE(Breakage)

class tst_StageDefinitions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: the _data slot fills the
    // table, then the test runs once for each row.
    void everyDefinitionKeepsTheStageRules_data();
    void everyDefinitionKeepsTheStageRules();
    void aDefinitionBreakingOneRuleIsToldThatRuleAlone_data();
    void aDefinitionBreakingOneRuleIsToldThatRuleAlone();
    void titleWindowHoldsItsControls_data();
    void titleWindowHoldsItsControls();
    void titleWindowHoldsItsPlaceDefaultButtonAndMenus();
};

void tst_StageDefinitions::everyDefinitionKeepsTheStageRules_data()
{
    QTest::addColumn<const StageDefinition *>("stage");
    // The title window is fetched by its id, besides the rows that Stages::all() gives below. The
    // rows carry pointers, so the test sees the shared definitions themselves and not copies.
    QTest::newRow("Form1") << Stages::definition(FormId::Form1);
    for (const StageDefinition *definition : Stages::all())
        QTest::newRow(text(definition->name).constData()) << definition;
}

void tst_StageDefinitions::everyDefinitionKeepsTheStageRules()
{
    QFETCH(const StageDefinition *, stage);
    // The id finds this very definition.
    QCOMPARE(Stages::definition(stage->id), stage);
    // The comparison above is one of addresses, so two windows sharing an id would fail it for at
    // least one of them. Here all broken rules are gathered before the check, so one failure
    // message lists them together.
    const std::vector<BrokenRule> broken = StageRules::brokenBy(*stage);
    QVERIFY2(broken.empty(), qPrintable(listed(broken)));
}

void tst_StageDefinitions::aDefinitionBreakingOneRuleIsToldThatRuleAlone_data()
{
    QTest::addColumn<FormId>("base");
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<QString>("rule");

    // The rule's text serves both as the row's tag and as the expected value, so it has to match
    // the name StageRules reports to the letter. The lambdas capture nothing, which is what lets
    // them convert to the Breakage pointer.
    const auto add = [](const char *rule, FormId base, Breakage breakage) {
        QTest::newRow(rule) << base << breakage << QString::fromLatin1(rule);
    };
    // The practice stage unless the rule needs another window: the title window, which opens
    // windows, or the shadow stage, whose hit shows a box.
    add("form name", FormId::Form2, [](Copy &c) { c.definition.name = "Form3"; });
    add("caption", FormId::Form2, [](Copy &c) { c.definition.caption = {}; });
    add("load interval", FormId::Form2, [](Copy &c) { c.definition.loadInterval = 50; });
    add("client size", FormId::Form2, [](Copy &c) { c.definition.clientWidth += 1; });
    add("placement", FormId::Form1, [](Copy &c) { c.definition.placement.left = -15; });
    add("unnamed element", FormId::Form2, [](Copy &c) { c.rename("Label6", ""); });
    // Changed by hand rather than with rename(), which would also put a second Label4 into the tab
    // order. Taking Label6 out of the tab order leaves the doubled name as the one thing wrong.
    add("name listed twice", FormId::Form2, [](Copy &c) {
        c.element("Label6").name = "Label4";
        c.untab("Label6");
    });
    add("timer as element", FormId::Form2, [](Copy &c) { c.rename("Label6", "Timer1"); });
    add("role or image off a picture box", FormId::Form2,
        [](Copy &c) { c.element("Label6").image = ImageId::Ship; });
    // The added box is given a role, an image, a size and a place in the tab order, so that its
    // presence in this window is the single rule it breaks.
    add("picture box in the title window", FormId::Form1, [](Copy &c) {
        c.layout.push_back({.name = "Picture1",
                            .kind = ElementKind::PictureBox,
                            .role = Role::Launcher,
                            .image = ImageId::Launcher,
                            .width = 495,
                            .height = 495});
        c.tabOrder.push_back("Picture1");
    });
    // The new name goes into the drift table as well, so the entry there still finds its element.
    add("picture box name", FormId::Form2, [](Copy &c) { c.rename("Picture4", "Picture23"); });
    add("role follows name", FormId::Form2,
        [](Copy &c) { c.element("Picture4").role = Role::LiveTarget; });
    add("image follows name", FormId::Form2,
        [](Copy &c) { c.element("Picture4").image = ImageId::Launcher; });
    add("picture box size", FormId::Form2, [](Copy &c) { c.element("Picture4").width += 1; });
    // The element and its tab stop go together; otherwise the tab order would name an element that
    // is gone.
    add("launcher, live ship and shot", FormId::Form2, [](Copy &c) {
        std::erase_if(c.layout, [](const Element &e) { return e.name == "Picture3"; });
        c.untab("Picture3");
    });
    // With the whole table gone this rule alone must be told, and not "ship without velocity" for
    // each ship. That rule has its own row below, where just the last entry is dropped.
    add("drift table", FormId::Form2, [](Copy &c) { c.drift.clear(); });
    add("live ship drifts first", FormId::Form2,
        [](Copy &c) { std::swap(c.drift[0], c.drift[1]); });
    // The practice stage has no Picture9, so the entry points at nothing. The tab order's row
    // below uses the same absent name.
    add("drift entry is a ship", FormId::Form2, [](Copy &c) {
        c.drift.push_back({"Picture9", 60});
    });
    add("velocity", FormId::Form2, [](Copy &c) { c.drift[1].velocity = 161; });
    add("drift order", FormId::Form2, [](Copy &c) { c.drift.push_back(c.drift[1]); });
    add("ship without velocity", FormId::Form2, [](Copy &c) { c.drift.pop_back(); });
    add("tab order names no element", FormId::Form2,
        [](Copy &c) { c.tabOrder.push_back("Picture9"); });
    add("line in the tab order", FormId::Form2, [](Copy &c) { c.tabOrder.push_back("Line1"); });
    add("not once in the tab order", FormId::Form2, [](Copy &c) { c.untab("Label6"); });
    // Label6 exists but is not a button, so the name alone being found is not enough for this
    // rule.
    add("default button", FormId::Form2, [](Copy &c) { c.definition.defaultButton = "Label6"; });
    add("binding on a non-button", FormId::Form2, [](Copy &c) {
        c.element("Label6").click = {.command = Command::MoveLauncher, .step = 100};
    });
    add("button name", FormId::Form2, [](Copy &c) { c.rename("Command1", "Button1"); });
    add("button caption", FormId::Form2, [](Copy &c) { c.element("Command1").caption = {}; });
    add("button binding", FormId::Form2, [](Copy &c) {
        c.element("Command1").click = {.command = Command::OpenWindow, .window = FormId::Form3};
    });
    add("move step", FormId::Form2, [](Copy &c) { c.element("Command1").click.step = -301; });
    add("flight step", FormId::Form2, [](Copy &c) { c.element("Command3").click.step = 901; });
    add("opens a stage", FormId::Form1,
        [](Copy &c) { c.element("Command1").click.window = FormId::Form1; });
    add("button neither moves nor fires", FormId::Form2,
        [](Copy &c) { c.element("Command1").click = {.command = Command::EndProgram}; });
    // The item is reached through the copy's own items, not through menus, whose item lists are
    // replaced in finished().
    add("menu item does nothing", FormId::Form2, [](Copy &c) { c.items[0][0].click = {}; });
    add("font size", FormId::Form2, [](Copy &c) { c.element("Label6").font.points = 13; });
    add("scoreboard points", FormId::Form2, [](Copy &c) { c.definition.reward.points = 0; });
    add("scoreboard counters", FormId::Form2, [](Copy &c) {
        std::erase_if(c.layout, [](const Element &e) { return e.name == "Label5"; });
        c.untab("Label5");
    });
    add("starting captions", FormId::Form2, [](Copy &c) { c.element("Label3").caption = "0"; });
    add("hit message", FormId::Form4, [](Copy &c) { c.definition.reward.message = {}; });
}

void tst_StageDefinitions::aDefinitionBreakingOneRuleIsToldThatRuleAlone()
{
    QFETCH(FormId, base);
    QFETCH(Breakage, breakage);
    QFETCH(QString, rule);

    // Each row damages a fresh copy, so the shared definition stays whole for the rows and tests
    // that follow.
    Copy copy(*Stages::definition(base));
    breakage(copy);
    const std::vector<BrokenRule> broken = StageRules::brokenBy(copy.finished());
    // A rule may break in several places (each ship, each button), but no other may.
    QStringList rules;
    for (const BrokenRule &b : broken) {
        if (!rules.contains(QString::fromStdString(b.rule)))
            rules << QString::fromStdString(b.rule);
    }
    // Comparing the whole list fails in three cases: no rule reported, a different one, or a
    // second one besides the expected one.
    QVERIFY2(rules == QStringList {rule}, qPrintable(listed(broken)));
}

void tst_StageDefinitions::titleWindowHoldsItsControls_data()
{
    // Qt Test wants each value to have exactly its column's type, hence the explicit QByteArray
    // and the f suffixes in the rows. A bare string literal would arrive as a QString.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("caption");
    // Left, top, width and height; a line's two end points.
    QTest::addColumn<QList<float>>("box");
    QTest::addColumn<float>("points");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    // The ten controls other than lines take the places 0 to 9 once each, from Label1 to Label3.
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
    QTest::newRow("Label3") << QByteArray("Label3") << QByteArray("おもしろ射撃！")
                            << Box {3120, 3840, 2175, 375} << 15.75f << false << false << 9
                            << QByteArray();
    QTest::newRow("Line4") << QByteArray("Line4") << QByteArray() << Box {6240, 3600, 7560, 6840}
                           << 0.0f << false << false << -1 << QByteArray();
    // The end points keep the definition's order: this line starts at its lower end (720, 6840)
    // and rises to (1920, 3600). Swapping the ends would draw the same line but fail the row.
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
    // A failed QVERIFY returns from the test function, so the dereferences below are reached with
    // an element in hand.
    QVERIFY(e);
    QCOMPARE(text(e->caption), caption);
    // A line is placed by its two end points and has no box to compare, so the kind decides which
    // four figures are read.
    const QList<float> placed = e->kind == ElementKind::Line
            ? QList<float> {e->from.x, e->from.y, e->to.x, e->to.y}
            : QList<float> {e->left, e->top, e->width, e->height};
    QCOMPARE(placed, box);
    QCOMPARE(e->font.points, points);
    QCOMPARE(e->font.italic, italic);
    QCOMPARE(e->font.underline, underline);
    QVERIFY(!e->font.bold);
    const auto inTabOrder = std::find(d.tabOrder.begin(), d.tabOrder.end(), e->name);
    // The distance from the start is the place in the tab order; a name that isn't found becomes
    // -1, as the rows for the lines expect.
    QCOMPARE(inTabOrder == d.tabOrder.end() ? -1 : int(inTabOrder - d.tabOrder.begin()), tab);
    // An empty name demands that a click does nothing at all. Otherwise the target's id is turned
    // back into its window's name, so the rows can be read without knowing the ids.
    if (opens.isEmpty()) {
        QCOMPARE(e->click.command, Command::None);
    } else {
        QCOMPARE(e->click.command, Command::OpenWindow);
        QCOMPARE(text(Stages::definition(e->click.window)->name), opens);
    }
}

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
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its own arguments.
    QCOMPARE(order,
             (QByteArrayList {"Command7", "Command6", "Command5", "Command4", "Command3",
                              "Command2", "Command1", "Label3", "Line4", "Line3", "Label2", "Line2",
                              "Line1", "Label1"}));

    // Each menu with its items and what a choice does, in order.
    QByteArrayList menus;
    // The menus are flattened into lines of text, a menu flush left and its items indented by two
    // spaces. One comparison then covers names, captions, order and actions.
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
                // The QByteArray around the choice is needed for the + that follows, as two plain
                // character pointers can't be added. The expected list has no "beeps, ", so the
                // notice must come without a beep.
                entry += QByteArray(item.click.beepFirst ? "beeps, " : "") + "shows "
                        + text(item.click.caption);
                QVERIFY(text(item.click.message).startsWith("Ver 11.1.5 "));
                break;
            // No expected line ends in "nothing", so an item with any other command fails the
            // comparison below.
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

// The generated main() creates no application object, which suffices because the tests read tables
// and open no windows. The moc output is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_APPLESS_MAIN(tst_StageDefinitions)
#include "tst_stagedefinitions.moc"

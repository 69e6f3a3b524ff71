// Every stage window's definition, checked as a whole against the rules that all of them keep:
// names, roles and images, the drift table, the tab order, the button bindings, the fonts, the
// pixel grid and the scoreboard's starting captions.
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

Q_DECLARE_METATYPE(const StageDefinition *)

namespace {

QByteArray text(std::string_view value)
{
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

// The number of a name such as "Picture12"; -1 where it does not start with the prefix.
int numberOf(std::string_view name, std::string_view prefix)
{
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size())
        return -1;
    int number = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

const Element *find(const StageDefinition &definition, std::string_view name)
{
    for (const Element &e : definition.layout) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

bool onTheGrid(float twips)
{
    return std::fmod(twips, TwipsPerPixel) == 0.0f;
}

const std::map<FormId, std::string_view> formNames = {
        {FormId::Form2, "Form2"},   {FormId::Form3, "Form3"}, {FormId::Form4, "Form4"},
        {FormId::Form5, "Form5"},   {FormId::Form6, "Form6"}, {FormId::Form7, "Form7"},
        {FormId::Form10, "Form10"},
};

} // namespace

class tst_StageDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void everyDefinitionKeepsTheStageRules_data();
    void everyDefinitionKeepsTheStageRules();
};

void tst_StageDefinitions::everyDefinitionKeepsTheStageRules_data()
{
    QTest::addColumn<const StageDefinition *>("stage");
    for (const StageDefinition *definition : Stages::all())
        QTest::newRow(text(definition->name).constData()) << definition;
}

void tst_StageDefinitions::everyDefinitionKeepsTheStageRules()
{
    QFETCH(const StageDefinition *, stage);
    const StageDefinition &d = *stage;

    // The window: its name goes with its id, and the id finds this very definition.
    const auto known = formNames.find(d.id);
    QVERIFY2(known != formNames.end(), "no stage window has this id");
    QCOMPARE(text(d.name), text(known->second));
    QCOMPARE(Stages::definition(d.id), stage);
    QVERIFY(!d.caption.empty());
    QCOMPARE(d.loadInterval, TickInterval);
    QVERIFY(d.clientWidth > 0 && onTheGrid(d.clientWidth));
    QVERIFY(d.clientHeight > 0 && onTheGrid(d.clientHeight));
    if (!d.placement.byWindowManager)
        QVERIFY(d.placement.left >= 0 && d.placement.top >= 0);

    // Names are unique; the timer is no element.
    std::set<std::string_view> names;
    for (const Element &e : d.layout) {
        QVERIFY2(!e.name.empty(), "an element without a name");
        QVERIFY2(names.insert(e.name).second, "name listed twice: " + text(e.name));
        QVERIFY2(e.name != "Timer1", "the timer is listed as an element");
    }

    // Roles and images follow from the names.
    for (const Element &e : d.layout) {
        const QByteArray name = text(e.name);
        if (e.kind != ElementKind::PictureBox) {
            QVERIFY2(e.role == Role::None && e.image == ImageId::None, name);
            continue;
        }
        const int number = numberOf(e.name, "Picture");
        QVERIFY2(number >= 1 && number <= 22, "picture box name: " + name);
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
        QVERIFY2(onTheGrid(e.width) && onTheGrid(e.height), "size off the pixel grid: " + name);
    }
    for (std::string_view sprite : {"Picture1", "Picture2", "Picture3"})
        QVERIFY2(find(d, sprite), "missing " + text(sprite));

    // The drift table: the live ship first, then the decoys in ascending number, each once,
    // every ship of the window in it and nothing else.
    QVERIFY(!d.drift.empty());
    QCOMPARE(text(d.drift.front().ship), QByteArray("Picture2"));
    int lastNumber = 2;
    for (std::size_t i = 0; i < d.drift.size(); ++i) {
        const DriftEntry &entry = d.drift[i];
        const QByteArray name = text(entry.ship);
        const Element *ship = find(d, entry.ship);
        QVERIFY2(ship, "drift entry names no element: " + name);
        QVERIFY2(ship->kind == ElementKind::PictureBox, "drift entry is no picture box: " + name);
        QVERIFY2(ship->role == Role::LiveTarget || ship->role == Role::Decoy,
                 "drift entry is the launcher, the shot or the cover: " + name);
        QVERIFY2(entry.velocity != 0 && entry.velocity >= -2000 && entry.velocity <= 160,
                 "velocity of " + name);
        if (i > 0) {
            const int number = numberOf(entry.ship, "Picture");
            QVERIFY2(number > lastNumber, "drift table out of order at " + name);
            lastNumber = number;
        }
    }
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
    for (std::string_view name : d.tabOrder)
        QVERIFY2(find(d, name), "tab order names no element: " + text(name));
    for (const Element &e : d.layout) {
        const std::size_t times = tabbed.count(e.name);
        if (e.kind == ElementKind::Line)
            QVERIFY2(times == 0, "line in the tab order: " + text(e.name));
        else
            QVERIFY2(times == 1, "not once in the tab order: " + text(e.name));
    }
    if (!d.defaultButton.empty()) {
        const Element *button = find(d, d.defaultButton);
        QVERIFY2(button && button->kind == ElementKind::Button, "default button");
    }

    // Every button moves or fires, with a step in range.
    for (const Element &e : d.layout) {
        const QByteArray name = text(e.name);
        if (e.kind != ElementKind::Button) {
            QVERIFY2(e.click.command == Command::None, "binding on a non-button: " + name);
            continue;
        }
        QVERIFY2(numberOf(e.name, "Command") >= 1, "button name: " + name);
        QVERIFY2(!e.caption.empty(), "button without a caption: " + name);
        switch (e.click.command) {
        case Command::MoveLauncher:
            QVERIFY2(e.click.step != 0 && std::abs(e.click.step) <= 300, "move step of " + name);
            break;
        case Command::FireShot:
            QVERIFY2(e.click.step >= 1 && e.click.step <= 900, "flight step of " + name);
            break;
        default:
            QFAIL("a button that neither moves nor fires: " + name);
        }
    }
    for (const Menu &menu : d.menu) {
        for (const MenuItem &item : menu.items)
            QVERIFY2(item.click.command != Command::None, "menu item: " + text(item.name));
    }

    // Fonts come in the game's sizes only.
    for (const Element &e : d.layout) {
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

QTEST_APPLESS_MAIN(tst_StageDefinitions)
#include "tst_stagedefinitions.moc"

// What assistive technology reads: every window, button, menu item and label with its
// caption, the picture boxes by their role, and the scoreboard announcing each change.
#include "gamefixture.h"
#include "stagedefinition.h"

#include <QAccessible>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <utility>
#include <vector>

using namespace GameFixture;

namespace {

// Deep enough for window, menu bar, menu title, menu, item.
constexpr int TreeDepth = 8;

using Seen = std::vector<std::pair<QAccessible::Role, QString>>;

// Walks the accessibility tree depth first and flattens it into role and name pairs, parents
// before children. The root counts as depth 0, so nodes down to depth 8 are recorded. A null child
// is skipped, and the limit also ends the walk should a tree loop back on itself.
void collect(QAccessibleInterface *iface, Seen &seen, int depth)
{
    if (!iface || depth > TreeDepth)
        return;
    seen.emplace_back(iface->role(), iface->text(QAccessible::Name));
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), seen, depth + 1);
}

// Role and name must match exactly, blanks included. One match is enough, so two elements with the
// same caption are both satisfied by a single node.
bool holds(const Seen &seen, QAccessible::Role role, const QString &name)
{
    for (const auto &[r, n] : seen) {
        if (r == role && n == name)
            return true;
    }
    return false;
}

// Menu captions mark their access key with an ampersand, which is not read out: "&Game" is
// expected as "Game".
QString withoutAccessKey(std::string_view caption)
{
    return text(caption).remove(QLatin1Char('&'));
}

// Live target and decoy share one name, so the expected text does not tell them apart. A picture
// box without a role is expected to have an empty name.
QString roleName(Role role)
{
    switch (role) {
    case Role::Launcher:
        return QStringLiteral("launcher");
    case Role::Shot:
        return QStringLiteral("shot");
    case Role::LiveTarget:
    case Role::Decoy:
        return QStringLiteral("ship");
    case Role::Cover:
        return QStringLiteral("cover strip");
    case Role::None:
        break;
    }
    return {};
}

// Holds copies, since the event and its interface may be gone by the time a test looks at what was
// announced.
struct Announcement
{
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
};
// Global because the update handler is a plain function without a context argument. It keeps
// growing across tests, so a test clears it just before the action it measures.
std::vector<Announcement> announced;

// Keeps name changes and drops the rest, such as focus or state changes caused by a click. The
// name is read while the event is handled, so a label must hold its new caption before it sends
// the event.
void record(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    if (iface && event->type() == QAccessible::NameChanged)
        announced.push_back({event->type(), iface->role(), iface->text(QAccessible::Name)});
}

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCaptionIsExposed_data();
    void everyCaptionIsExposed();
    void aHitAnnouncesTheNewScore();
    void eachLabelIsReadWhereItIsDrawn_data();
    void eachLabelIsReadWhereItIsDrawn();

private:
    // One navigator serves all tests, so each test closes the window it opened.
    Navigator navigator;
};

void tst_Accessibility::initTestCase()
{
    QAccessible::setActive(true);
    // What a screen reader's arrival does: the platform's accessibility turns active, and
    // from then on Qt hands every event on, here to the recorder.
    QPlatformAccessibility *platform
            = QGuiApplicationPrivate::platformIntegration()->accessibility();
    // A failure here ends the set-up, and Qt Test then skips the tests, which would have nothing
    // to listen to.
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
    QAccessible::installUpdateHandler(record);
}

void tst_Accessibility::everyCaptionIsExposed_data()
{
    addEveryWindow();
}

void tst_Accessibility::everyCaptionIsExposed()
{
    QFETCH(FormId, id);
    FormWindow *window = navigator.openWindow(id);
    settle();
    const StageDefinition &def = *Navigator::definition(id);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), text(def.caption));
    Seen seen;
    collect(iface, seen, 0);

    // The definition is the yardstick: each element is looked up in the collected tree, and a
    // failure prints the element's name.
    for (const Element &e : def.layout) {
        const QString name = text(e.name);
        switch (e.kind) {
        case ElementKind::Button:
            QVERIFY2(holds(seen, QAccessible::Button, text(e.caption)), qPrintable(name));
            break;
        case ElementKind::Label:
            QVERIFY2(holds(seen, QAccessible::StaticText, text(e.caption)), qPrintable(name));
            break;
        case ElementKind::PictureBox:
            QVERIFY2(holds(seen, QAccessible::Client, roleName(e.role)), qPrintable(name));
            break;
        // Nothing is asked of a line, neither that it appears in the tree nor that it is absent.
        case ElementKind::Line:
            break;
        }
    }
    // A menu's title and its entries both carry the menu item role.
    for (const Menu &menu : def.menu) {
        QVERIFY2(holds(seen, QAccessible::MenuItem, withoutAccessKey(menu.title)),
                 qPrintable(text(menu.name)));
        for (const MenuItem &item : menu.items)
            QVERIFY2(holds(seen, QAccessible::MenuItem, withoutAccessKey(item.caption)),
                     qPrintable(text(item.name)));
    }
    window->close();
}

void tst_Accessibility::aHitAnnouncesTheNewScore()
{
    FormWindow *practice = navigator.openWindow(FormId::Form2);
    settle();
    StageWindow &stage = practice->stage();
    stage.setLeft(stage.liveTarget(), 4000);
    // Forgets what opening the window and moving the target announced, so that the count below
    // covers the shot alone.
    announced.clear();

    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);

    // One announcement for the hit count, one for the score, each with its new caption.
    QCOMPARE(int(announced.size()), 2);
    QStringList names;
    for (const Announcement &a : announced) {
        QCOMPARE(a.role, QAccessible::StaticText);
        names << a.name;
    }
    // The two labels may announce in either order; sorting makes "20", "1" and "1", "20" compare
    // alike.
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("1"), QStringLiteral("20")}));

    // And the labels read the same afterwards.
    Seen seen;
    collect(QAccessible::queryAccessibleInterface(practice), seen, 0);
    QVERIFY(holds(seen, QAccessible::StaticText, QStringLiteral("1")));
    QVERIFY(holds(seen, QAccessible::StaticText, QStringLiteral("20")));
    // The trailing blank belongs to the caption looked for, as the comparison is exact.
    QVERIFY(!holds(seen, QAccessible::StaticText, QStringLiteral("0 ")));
    practice->close();
}

void tst_Accessibility::eachLabelIsReadWhereItIsDrawn_data()
{
    // With a menu bar above the field and without one.
    QTest::addColumn<FormId>("id");
    QTest::newRow("title") << FormId::Form1;
    QTest::newRow("practice") << FormId::Form2;
    QTest::newRow("power") << FormId::Form3;
    QTest::newRow("fast ship") << FormId::Form5;
    QTest::newRow("fleet") << FormId::Form7;
}

void tst_Accessibility::eachLabelIsReadWhereItIsDrawn()
{
    QFETCH(FormId, id);
    FormWindow *window = navigator.openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    settle();
    const StageWindow &stage = window->stage();
    const Scene &scene = window->fieldDisplay().scene();
    // The field's corner on the screen: the window's client area, then the field's place in it.
    const QPoint field = window->geometry().topLeft() + window->fieldDisplay().field()->pos();
    // Away from the screen's corner, a place in the field's own coordinates cannot pass.
    QVERIFY(field != QPoint(0, 0));

    // Holds indices into the stage's elements, not positions among labels: a button followed by
    // two labels gives 1 and 2, and the first static text is then paired with element 1.
    std::vector<int> labels;
    for (int i = 0; i < stage.count(); ++i) {
        if (stage.element(i).kind == ElementKind::Label)
            labels.push_back(i);
    }
    // Without a label the loop at the end would check nothing and still pass.
    QVERIFY(!labels.empty());
    // The field's static texts are its labels, in layout order.
    QAccessibleInterface *iface
            = QAccessible::queryAccessibleInterface(window->fieldDisplay().field());
    QVERIFY(iface);
    std::vector<QAccessibleInterface *> texts;
    for (int i = 0; i < iface->childCount(); ++i) {
        if (iface->child(i)->role() == QAccessible::StaticText)
            texts.push_back(iface->child(i));
    }
    // Equal counts also keep the index into the static texts within range below.
    QCOMPARE(texts.size(), labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int element = labels[i];
        const QByteArray name(stage.element(element).name.data(),
                              qsizetype(stage.element(element).name.size()));
        // Compared with the stage's current caption, not the one in the definition.
        QVERIFY2(texts[i]->text(QAccessible::Name) == text(stage.caption(element)), name);
        // With the field at (100, 70) on the screen, a label drawn at (10, 5) in it must be read
        // at (110, 75). Width and height have to agree too.
        const QRect drawn = scene.places().labelRect(element).translated(field);
        QVERIFY2(texts[i]->rect() == drawn,
                 qPrintable(QStringLiteral("%1 is read at (%2, %3) %4x%5, drawn at (%6, %7)")
                                    .arg(QLatin1String(name))
                                    .arg(texts[i]->rect().x())
                                    .arg(texts[i]->rect().y())
                                    .arg(texts[i]->rect().width())
                                    .arg(texts[i]->rect().height())
                                    .arg(drawn.x())
                                    .arg(drawn.y())));
    }
    window->close();
}

// Creates the application before the test object, so the platform integration exists when the
// set-up asks for it.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"

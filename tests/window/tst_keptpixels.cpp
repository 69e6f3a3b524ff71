// What Qt repaints by itself, without the game asking, keeps the field's last drawn pixels: a
// flight's trail stays until the idle repaint, and a button looks the same each time Qt paints
// it over the field again.
#include "gamefixture.h"
#include "xtestinput.h"

#include <QGuiApplication>
#include <QPainter>

#include <array>
#include <cmath>
#include <optional>

using namespace GameFixture;

namespace {

// Holds the idle repaint, so that a test sees what the window shows before it runs: the
// scheduler's event waits here and goes on to it once the hold ends.
class IdleHold : public QObject
{
public:
    explicit IdleHold(IdleScheduler &scheduler) : scheduler(scheduler)
    {
        scheduler.installEventFilter(this);
    }
    ~IdleHold() override
    {
        scheduler.removeEventFilter(this);
        if (held)
            QCoreApplication::postEvent(&scheduler, new QEvent(*held), INT_MIN);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() < QEvent::User)
            return QObject::eventFilter(watched, event);
        held = event->type();
        return true;
    }

private:
    IdleScheduler &scheduler;
    std::optional<QEvent::Type> held;
};

// A button over part of a label and of a line, and a label away from it.
constexpr std::array<Element, 4> coveredLayout = {
        Element {.name = "Command1",
                 .kind = ElementKind::Button,
                 .caption = "OK",
                 .left = 600,
                 .top = 600,
                 .width = 1500,
                 .height = 600},
        Element {.name = "Label1",
                 .kind = ElementKind::Label,
                 .caption = "Label under the button",
                 .left = 300,
                 .top = 450,
                 .width = 1500,
                 .height = 600,
                 .back = Colour::PureGreen},
        Element {.name = "Line1",
                 .kind = ElementKind::Line,
                 .from = {.x = 0, .y = 1050},
                 .to = {.x = 3000, .y = 1050}},
        Element {.name = "Label2",
                 .kind = ElementKind::Label,
                 .caption = "Label elsewhere",
                 .left = 300,
                 .top = 2100,
                 .width = 2400,
                 .height = 600,
                 .back = Colour::PureGreen},
};

constexpr StageDefinition covered = {
        .name = "covered",
        .clientWidth = 4500,
        .clientHeight = 3000,
        .layout = coveredLayout,
};

// A button, and a ship beside it that sails under it.
constexpr std::array<Element, 2> sailingLayout = {
        Element {.name = "Command1",
                 .kind = ElementKind::Button,
                 .caption = "OK",
                 .left = 1500,
                 .top = 600,
                 .width = 1500,
                 .height = 600},
        Element {.name = "Picture1",
                 .kind = ElementKind::PictureBox,
                 .role = Role::Decoy,
                 .image = ImageId::Ship,
                 .left = 0,
                 .top = 600,
                 .width = 1500,
                 .height = 600,
                 .back = Colour::PureGreen},
};

constexpr StageDefinition sailing = {
        .name = "sailing",
        .clientWidth = 4500,
        .clientHeight = 3000,
        .layout = sailingLayout,
};

// What a repaint of the field under the button shows, as Qt makes one whenever the button
// changes its look: painted over black, with the backing store holding the field.
QImage repaintedUnder(Scene &scene, const QRect &button)
{
    QImage again(scene.bounds().size(), QImage::Format_RGB32);
    again.fill(Qt::black);
    QPainter repaint(&again);
    scene.paint(repaint, QRegion(button), true);
    repaint.end();
    return again.copy(button);
}

// Lets the loop run for a while, Qt's own repaints included.
void runLoop(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The pointer moved by the X server itself, as a player's mouse moves it.
void movePointer(const QPoint &global)
{
    XTestInput input;
    input.moveTo(global);
    input.sync();
}

enum class Provoke { Activation, Hover, Focus, Cover, HideShow, WholeRepaint };

} // namespace

Q_DECLARE_METATYPE(Provoke)

class tst_KeptPixels : public QObject
{
    Q_OBJECT

private slots:
    void qtsOwnRepaintsKeepTheTrailAndTheButtons_data();
    void qtsOwnRepaintsKeepTheTrailAndTheButtons();
    void aFlightReachesTheWindowsOwnPixelsWithItsNextPaint();
    void aButtonKeepsWhatLiesUnderIt();
    void aButtonKeepsTheShipATickMovesUnderIt();
};

void tst_KeptPixels::qtsOwnRepaintsKeepTheTrailAndTheButtons_data()
{
    QTest::addColumn<Provoke>("provoke");
    QTest::newRow("another window active, then this one again") << Provoke::Activation;
    QTest::newRow("the pointer over the fire button, then away") << Provoke::Hover;
    QTest::newRow("the focus on another button, then back") << Provoke::Focus;
    QTest::newRow("covered by another window, then uncovered") << Provoke::Cover;
    QTest::newRow("hidden and shown again") << Provoke::HideShow;
    QTest::newRow("the whole field repainted, as a new style asks") << Provoke::WholeRepaint;
}

void tst_KeptPixels::qtsOwnRepaintsKeepTheTrailAndTheButtons()
{
    QFETCH(Provoke, provoke);
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if ((provoke == Provoke::Hover && !onX11()) || (provoke == Provoke::Activation && wayland))
        QSKIP("needs the X server's pointer or activation");
    Navigator navigator;
    FormWindow *practice = navigator.openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    // The ships stand still, so that only the flight and Qt change the window.
    practice->intervalChanged(0);
    QPushButton *fire = button(practice, "Command3");
    if (onX11())
        movePointer(practice->mapToGlobal(QPoint(practice->width() / 2, 40)));
    runLoop(300);
    settle();

    const QRect shot = practice->fieldDisplay().places().spriteRect(practice->stage().shot());
    IdleHold hold(navigator.scheduler());
    fire->click();
    runLoop(100);
    const QImage trail = screenPixels(practice);
    QVERIFY2(trail.pixel(shot.center().x(), 200) == 0xff000000, "the flight left no trail");

    QWidget other;
    other.resize(200, 200);
    switch (provoke) {
    case Provoke::Activation:
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!practice->isActiveWindow());
        practice->activateWindow();
        QTRY_VERIFY(practice->isActiveWindow());
        break;
    case Provoke::Hover:
        movePointer(fire->mapToGlobal(fire->rect().center()));
        QTRY_VERIFY(fire->underMouse());
        runLoop(200);
        movePointer(practice->mapToGlobal(QPoint(practice->width() / 2, 40)));
        QTRY_VERIFY(!fire->underMouse());
        break;
    case Provoke::Focus: {
        QWidget *focused = practice->focusWidget();
        QVERIFY(focused);
        button(practice, "Command1")->setFocus(Qt::TabFocusReason);
        runLoop(200);
        focused->setFocus(Qt::TabFocusReason);
        break;
    }
    case Provoke::Cover:
        other.setGeometry(
                QRect(practice->mapToGlobal(shot.topLeft()) - QPoint(50, 300), QSize(200, 200)));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        runLoop(200);
        other.hide();
        break;
    case Provoke::HideShow:
        practice->hide();
        // Until the display has answered, Qt takes the window for shown, and would take it so
        // once shown again before the display has shown it.
        QTRY_VERIFY(!practice->windowHandle()->isExposed());
        practice->show();
        QVERIFY(QTest::qWaitForWindowExposed(practice));
        break;
    case Provoke::WholeRepaint:
        practice->fieldDisplay().field()->repaint();
        break;
    }
    runLoop(300);

    const QImage after = screenPixels(practice);
    QCOMPARE(after.size(), trail.size());
    const QPoint off = firstDifference(after, trail, {});
    if (off != QPoint(-1, -1)) {
        QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, was %4")
                                 .arg(off.x())
                                 .arg(off.y())
                                 .arg(after.pixel(off), 8, 16)
                                 .arg(trail.pixel(off), 8, 16)));
    }
}

// A flight's steps are shown past the window's backing store where the platform has a way
// (X11, Wayland); the window's next paint, before the idle repaint, brings the window's own
// pixels up to what the screen showed, trail included, so that whatever Qt shows from them
// later (an uncovered window, a button's repaint) is what the flight left.
void tst_KeptPixels::aFlightReachesTheWindowsOwnPixelsWithItsNextPaint()
{
    Navigator navigator;
    FormWindow *practice = navigator.openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    practice->intervalChanged(0);
    runLoop(300);
    settle();
    IdleHold hold(navigator.scheduler());
    const QImage before = storePixels(practice);
    button(practice, "Command3")->click();
    runLoop(300);
    const QImage own = storePixels(practice);
    const QImage shown = QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
            ? practice->fieldDisplay().scene().canvas().convertToFormat(QImage::Format_RGB32)
            : screenPixels(practice);
    const auto buttons = buttonPlaces(practice, practice->devicePixelRatio());
    QVERIFY(firstDifference(own, before, buttons) != QPoint(-1, -1));
    QCOMPARE(firstDifference(own, shown, buttons), QPoint(-1, -1));
}

void tst_KeptPixels::aButtonKeepsWhatLiesUnderIt()
{
    StageWindow stage(covered);
    stage.load();
    Scene scene(stage, 1, Scene::KeptPixels::UnderButtons);
    const QRect field = scene.bounds();
    const QRect button = scene.places().labelRect(0);
    // The first paint composes the whole field.
    QImage shown(field.size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    QPainter first(&shown);
    scene.paint(first, QRegion(field), false);
    first.end();
    // Qt repaints the field under the button from what the scene keeps there, whenever the
    // button changes its look.
    const QImage under = shown.copy(button);
    QVERIFY(under.pixel(0, 0) != under.pixel(under.width() - 1, under.height() - 1));
    QCOMPARE(repaintedUnder(scene, button), under);
}

void tst_KeptPixels::aButtonKeepsTheShipATickMovesUnderIt()
{
    StageWindow stage(sailing);
    stage.load();
    Scene scene(stage, 1, Scene::KeptPixels::UnderButtons);
    const QRect field = scene.bounds();
    const QRect button = scene.places().labelRect(0);
    QImage shown(field.size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    QPainter painter(&shown);
    scene.paint(painter, QRegion(field), false);
    // A tick moves the ship half under the button, and its paint composes both places afresh.
    const int ship = 1;
    const QRect was = scene.places().spriteRect(ship);
    stage.setLeft(ship, stage.sprite(ship).left + 750);
    const QRegion changed = QRegion(was) + scene.places().spriteRect(ship);
    scene.showAfresh(changed, [&](const QRegion &repaint) { scene.paint(painter, repaint, true); });
    painter.end();
    // Qt repaints the field under the button from what the scene keeps there.
    QVERIFY(button.intersects(scene.places().spriteRect(ship)));
    QCOMPARE(repaintedUnder(scene, button), shown.copy(button));
}

QTEST_MAIN(tst_KeptPixels)
#include "tst_keptpixels.moc"

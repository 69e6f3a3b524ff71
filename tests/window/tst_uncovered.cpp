// What a moving box uncovers is painted again once the loop is idle: after ticks, moves and
// flights the window shows exactly what its elements composed afresh show, with no stale
// column left where a ship, the launcher or the shot stood.
#include "eventspy.h"
#include "gamefixture.h"

#include "stages.h"

#include <QScopeGuard>
#include <QTest>
#include <QtGui/private/qhighdpiscaling_p.h>

using namespace GameFixture;

namespace {

// Ticks between two checks: enough for every ship to have moved well past its old place, and
// for the fast ones to have wrapped.
constexpr int TicksPerRound = 7;
constexpr int Rounds = 6;

enum class Play { Ticks, MovesAndTicks, FlightsAndTicks };

// Where the screen differs from the window's elements composed afresh at the window's scale,
// outside the buttons: the first such device pixel and how many there are, or nothing.
QString leftover(FormWindow *window)
{
    // The window's own scale: the widget's is rounded to a few decimals.
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    // The device pixels each button paints, each edge where Qt puts it at the widget's scale,
    // counted from the window's origin: the pixels just beyond them are the field's.
    QWidget *field = window->fieldDisplay().field();
    const QPoint fieldAt = QPointF(QPointF(field->mapTo(window, QPoint(0, 0))) * ratio).toPoint();
    const qreal widgetRatio = field->devicePixelRatioF();
    const auto device = [widgetRatio](int at) {
        return qRound(at * widgetRatio);
    };
    std::vector<QRect> buttons;
    for (QWidget *child : field->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect place(child->mapTo(window, QPoint(0, 0)), child->size());
        buttons.push_back(
                QRect(QPoint(device(place.left()), device(place.top())),
                      QPoint(device(place.right() + 1) - 1, device(place.bottom() + 1) - 1))
                        .translated(-fieldAt));
    }
    const QImage shown = screenPixels(window);
    const QImage fresh = freshPixels(window->stage(), ratio);
    // Qt rounds the window's size in device pixels to the nearest, the scene up.
    const QSize common = shown.size().boundedTo(fresh.size());
    int differing = 0;
    QPoint first;
    for (int y = 0; y < common.height(); ++y) {
        for (int x = 0; x < common.width(); ++x) {
            const QPoint p(x, y);
            if (shown.pixel(p) == fresh.pixel(p)
                || std::any_of(buttons.begin(), buttons.end(),
                               [p](const QRect &r) { return r.contains(p); }))
                continue;
            if (differing++ == 0)
                first = p;
        }
    }
    if (differing == 0)
        return {};
    return QStringLiteral("%1 device pixels differ, the first at (%2, %3)")
            .arg(differing)
            .arg(first.x())
            .arg(first.y());
}

} // namespace

class tst_Uncovered : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsItsElementsAfresh_data();
    void windowShowsItsElementsAfresh();
    void aTickShowsItsShipsMovesInItsOwnPaint_data();
    void aTickShowsItsShipsMovesInItsOwnPaint();
    void aTickShowsEveryShipInOnePaint_data();
    void aTickShowsEveryShipInOnePaint();
    void aShipLeavingALabelShowsTheLabelAgain();
    void ticksWhileHiddenHoldNoMoreDrawingsThanTheirPlaces_data();
    void ticksWhileHiddenHoldNoMoreDrawingsThanTheirPlaces();
    void playLeavesNothingBehindAtAnyScale_data();
    void playLeavesNothingBehindAtAnyScale();
    void aButtonsNewLookLeavesNothingBesideIt_data();
    void aButtonsNewLookLeavesNothingBesideIt();
};

void tst_Uncovered::windowShowsItsElementsAfresh_data()
{
    QTest::addColumn<FormId>("id");
    QTest::addColumn<Play>("play");
    QTest::newRow("practice, ticks") << FormId::Form2 << Play::Ticks;
    QTest::newRow("practice, moves") << FormId::Form2 << Play::MovesAndTicks;
    QTest::newRow("practice, flights") << FormId::Form2 << Play::FlightsAndTicks;
    QTest::newRow("fleet, ticks") << FormId::Form7 << Play::Ticks;
    QTest::newRow("power, moves") << FormId::Form3 << Play::MovesAndTicks;
    QTest::newRow("power, flights") << FormId::Form3 << Play::FlightsAndTicks;
    QTest::newRow("shadow clones, ticks") << FormId::Form4 << Play::Ticks;
    QTest::newRow("fast ship, ticks") << FormId::Form6 << Play::Ticks;
    QTest::newRow("blind, moves") << FormId::Form10 << Play::MovesAndTicks;
}

void tst_Uncovered::windowShowsItsElementsAfresh()
{
    QFETCH(FormId, id);
    QFETCH(Play, play);
    Navigator navigator;
    FormWindow *window = navigator.openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (window->devicePixelRatio() != 1)
        QSKIP("the screen is compared at scale 1");
    // The test drives the clock itself.
    window->intervalChanged(0);
    settle();
    StageWindow &stage = window->stage();
    std::vector<QPushButton *> buttons;
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        const Command command
                = stage.element(stage.indexOf(b->objectName().toStdString())).click.command;
        if ((play == Play::MovesAndTicks && command == Command::MoveLauncher)
            || (play == Play::FlightsAndTicks && command == Command::FireShot))
            buttons.push_back(b);
    }
    QVERIFY(play == Play::Ticks || !buttons.empty());
    const std::vector<QRect> children = buttonPlaces(window);

    for (int round = 0; round < Rounds; ++round) {
        // A flight of step 1 takes seconds on a real X server: the fire buttons go once.
        if (play != Play::FlightsAndTicks || round == 0) {
            for (QPushButton *b : buttons)
                b->click();
        }
        for (int i = 0; i < TicksPerRound; ++i)
            window->runTick();
        settle();
        // The buttons are widgets of their own in front of the field.
        const QPoint onScreen = firstDifference(screenPixels(window), freshPixels(stage), children);
        QVERIFY2(onScreen == QPoint(-1, -1),
                 qPrintable(QStringLiteral("round %1: the screen differs at (%2, %3)")
                                    .arg(round)
                                    .arg(onScreen.x())
                                    .arg(onScreen.y())));
    }
}

void tst_Uncovered::aTickShowsItsShipsMovesInItsOwnPaint_data()
{
    QTest::addColumn<FormId>("id");
    QTest::newRow("practice") << FormId::Form2;
    QTest::newRow("fleet") << FormId::Form7;
    QTest::newRow("shadow clones") << FormId::Form4;
}

void tst_Uncovered::aTickShowsItsShipsMovesInItsOwnPaint()
{
    QFETCH(FormId, id);
    Navigator navigator;
    FormWindow *window = navigator.openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    settle();
    if (window->devicePixelRatio() != 1)
        QSKIP("the screen is compared at scale 1");
    const std::vector<QRect> children = buttonPlaces(window);
    // Seen from inside the tick, once it has painted: the ships stand at their new places and
    // nothing is left where they stood, before the loop has run again.
    QStringList seen;
    connect(window, &FormWindow::ticked, this, [&] {
        if (seen.size() >= 3)
            return;
        const QPoint at
                = firstDifference(screenPixels(window), freshPixels(window->stage()), children);
        seen << (at == QPoint(-1, -1) ? QStringLiteral("clean")
                                      : QStringLiteral("(%1, %2)").arg(at.x()).arg(at.y()));
    });
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 3, 5000);
    QCOMPARE(seen, QStringList(3, QStringLiteral("clean")));
}

void tst_Uncovered::aTickShowsEveryShipInOnePaint_data()
{
    QTest::addColumn<FormId>("id");
    QTest::newRow("fleet") << FormId::Form7;
    QTest::newRow("power") << FormId::Form3;
    QTest::newRow("shadow clones") << FormId::Form4;
}

void tst_Uncovered::aTickShowsEveryShipInOnePaint()
{
    QFETCH(FormId, id);
    Navigator navigator;
    FormWindow *window = navigator.openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The test drives the clock itself.
    window->intervalChanged(0);
    settle();
    const StageWindow &stage = window->stage();
    const Scene &scene = window->fieldDisplay().scene();
    std::vector<QRect> before;
    for (int i = 0; i < stage.count(); ++i)
        before.push_back(scene.places().spriteRect(i));

    EventSpy paints(window->fieldDisplay().field(), {QEvent::Paint});
    window->runTick();
    paints.stop();

    // Every ship of the drift table has moved to other pixels, and all of them, with what they
    // uncovered, reached the screen in a single paint.
    int moved = 0;
    QRegion shipsNow;
    for (int i = 0; i < stage.count(); ++i) {
        if (stage.element(i).kind == ElementKind::PictureBox
            && scene.places().spriteRect(i) != before[static_cast<std::size_t>(i)]) {
            ++moved;
            shipsNow += scene.places().spriteRect(i).intersected(
                    window->fieldDisplay().field()->rect());
        }
    }
    QCOMPARE(moved, int(Navigator::definition(id)->drift.size()));
    QCOMPARE(paints.count(), 1);
    QVERIFY((shipsNow - paints.paintRegions().front()).isEmpty());
    if (window->devicePixelRatio() == 1)
        QCOMPARE(firstDifferenceFromFresh(window), QPoint(-1, -1));
}

void tst_Uncovered::aShipLeavingALabelShowsTheLabelAgain()
{
    Navigator navigator;
    FormWindow *window = navigator.openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The test drives the clock itself.
    window->intervalChanged(0);
    settle();
    if (window->devicePixelRatio() != 1)
        QSKIP("the screen is compared at scale 1");
    // The ship sails along the long label's row, its right edge over the label's text.
    StageWindow &stage = window->stage();
    const Element &label = stage.element(stage.indexOf("Label1"));
    const int ship = stage.indexOf("Picture2");
    stage.setTop(ship, label.top);
    stage.setLeft(ship, label.left + 3000);
    settle();
    QCOMPARE(firstDifferenceFromFresh(window), QPoint(-1, -1));
    // Each tick shows the label again where the ship has left it.
    for (int i = 0; i < 12; ++i) {
        window->runTick();
        QVERIFY2(firstDifferenceFromFresh(window) == QPoint(-1, -1),
                 qPrintable(QStringLiteral("after tick %1").arg(i + 1)));
    }
}

void tst_Uncovered::ticksWhileHiddenHoldNoMoreDrawingsThanTheirPlaces_data()
{
    QTest::addColumn<FormId>("id");
    QTest::newRow("fleet") << FormId::Form7;
    QTest::newRow("power") << FormId::Form3;
}

void tst_Uncovered::ticksWhileHiddenHoldNoMoreDrawingsThanTheirPlaces()
{
    QFETCH(FormId, id);
    Navigator navigator;
    FormWindow *window = navigator.openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The test drives the clock itself.
    window->intervalChanged(0);
    settle();
    const Scene &scene = window->fieldDisplay().scene();
    if (scene.devicePixelRatio() != 1)
        QSKIP("the scene keeps every pixel at other scales, and holds no drawings");
    // Hidden, the window paints nothing, and what each tick draws waits for it. What later
    // ticks draw over leaves it, so that the drawings held stay as many as the pieces the
    // ships' paths cut the field into, once the ships have crossed it.
    window->hide();
    // Qt learns that the window is hidden from the display's answer; until then it takes the
    // window for shown, and would take the same for it once shown again, before the display
    // has shown it.
    QTRY_VERIFY(!window->windowHandle()->isExposed());
    const auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i)
            window->runTick();
        return scene.heldDrawings();
    };
    const std::size_t crossed = ticks(300);
    QVERIFY(crossed > 0);
    const std::size_t later = ticks(1200);
    QVERIFY2(later < 2 * crossed,
             qPrintable(QStringLiteral("%1 drawings held after 1500 ticks, %2 after 300")
                                .arg(later)
                                .arg(crossed)));
    // Shown again, the window shows the field as it stands, once the display has shown it and
    // Qt has painted the field for it.
    EventSpy paints(window->fieldDisplay().field(), {QEvent::Paint});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(std::any_of(
            paints.paintRegions().begin(), paints.paintRegions().end(),
            [&](const QRegion &r) { return r.contains(window->fieldDisplay().field()->rect()); }));
    settle();
    QCOMPARE(firstDifferenceFromFresh(window), QPoint(-1, -1));
}

void tst_Uncovered::playLeavesNothingBehindAtAnyScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("ticksAlone");
    // From the smallest scale the game accepts to the largest: at a whole number the field
    // paints into Qt's backing store, at any other it keeps an image of the field, and each
    // fractional scale rounds the places' edges to device pixels differently; below one a
    // device pixel holds parts of several layout pixels. The ships' ticks alone repaint where
    // they stood and stand; shots and steps add the launcher's and the shot's places.
    for (qreal scale :
         {0.5, 0.6, 0.75, 0.9, 1.0, 1.1, 1.25, 1.3, 1.5, 1.75, 2.0, 2.25, 2.5, 3.5, 4.0}) {
        const QString name = QString::number(scale);
        QTest::newRow(qPrintable(name + QStringLiteral(", ticks"))) << scale << true;
        QTest::newRow(qPrintable(name + QStringLiteral(", play"))) << scale << false;
    }
}

void tst_Uncovered::playLeavesNothingBehindAtAnyScale()
{
    QFETCH(qreal, scale);
    QFETCH(bool, ticksAlone);
    // The whole window at the row's scale, as QT_SCALE_FACTOR gives it at start.
    QHighDpiScaling::setGlobalFactor(scale);
    const auto restore = qScopeGuard([] { QHighDpiScaling::setGlobalFactor(1); });
    Navigator navigator;
    FormWindow *window = navigator.openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(qAbs(window->devicePixelRatio() - scale) < 0.001);
    // The test drives the clock itself.
    window->intervalChanged(0);
    settle();
    QCOMPARE(leftover(window), QString());

    // What the player does before each round of ticks, and the button for it: nothing, while
    // the ships alone move over what they left; or the first shot, from the launcher's middle,
    // then the next from where a step to the right put it.
    using Step = std::pair<const char *, const char *>;
    const std::vector<Step> steps = ticksAlone
            ? std::vector<Step>(Rounds, {"a round of ticks", nullptr})
            : std::vector<Step> {
                    {"the first shot", "Command3"},
                    {"a step to the right", "Command2"},
                    {"the second shot", "Command3"},
                    {"a step to the left", "Command1"},
            };
    for (std::size_t round = 0; round < steps.size(); ++round) {
        const auto &[what, name] = steps[round];
        if (name)
            button(window, name)->click();
        for (int i = 0; i < TicksPerRound; ++i) {
            window->runTick();
            // Ticks alone leave nothing to the idle repaint: each shows in its own paint.
            if (ticksAlone && round == 0)
                QVERIFY2(leftover(window).isEmpty(),
                         qPrintable(QStringLiteral("right after tick %1: %2")
                                            .arg(i + 1)
                                            .arg(leftover(window))));
        }
        settle();
        QVERIFY2(
                leftover(window).isEmpty(),
                qPrintable(
                        QStringLiteral("after %1: %2").arg(QLatin1String(what), leftover(window))));
    }
}

void tst_Uncovered::aButtonsNewLookLeavesNothingBesideIt_data()
{
    QTest::addColumn<qreal>("scale");
    // Scales whose widgets' ratio Qt 6.4 cuts short of the window's.
    QTest::newRow("1.1") << 1.1;
    QTest::newRow("1.3") << 1.3;
}

void tst_Uncovered::aButtonsNewLookLeavesNothingBesideIt()
{
    QFETCH(qreal, scale);
    QHighDpiScaling::setGlobalFactor(scale);
    const auto restore = qScopeGuard([] { QHighDpiScaling::setGlobalFactor(1); });
    Navigator navigator;
    FormWindow *window = navigator.openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->intervalChanged(0);
    settle();
    // The button's right and bottom edges moved to the nearest places where they fall on half
    // a device pixel, where the window's scale and the widgets' round apart, if they do.
    QPushButton *left = button(window, "Command1");
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    const qreal widgetRatio = left->devicePixelRatioF();
    const auto onHalf = [&](int from, int length) {
        for (int step = 0; step < 40; ++step) {
            if (qRound((from + step + length) * ratio)
                != qRound((from + step + length) * widgetRatio))
                return step;
        }
        return 0;
    };
    const QPoint at = left->mapTo(window, QPoint(0, 0));
    left->move(left->pos() + QPoint(onHalf(at.x(), left->width()), onHalf(at.y(), left->height())));
    settle();
    QCOMPARE(leftover(window), QString());
    // Pressed and released, the button repaints by itself, the field under it with it.
    left->setDown(true);
    settle();
    QCOMPARE(leftover(window), QString());
    left->setDown(false);
    settle();
    QCOMPARE(leftover(window), QString());
}

QTEST_MAIN(tst_Uncovered)
#include "tst_uncovered.moc"

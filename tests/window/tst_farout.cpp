#include "gamefixture.h"

#include <QTest>

#include <cmath>

using namespace GameFixture;

namespace {

// Repaints timed for each placement of the ships.
constexpr int Repaints = 200;
// Far-out ships may cost this many times what ships at home cost to paint, plus a little.
constexpr double PaintSlowdownAllowed = 2.0;
constexpr qint64 PaintSlackMicroseconds = 2000;

// Moves every ship of the drift table to the same left.
void placeShips(FormWindow *window, float left)
{
    StageWindow &stage = window->stage();
    for (const StageWindow::Drifter &ship : stage.drifters())
        stage.setLeft(ship.element, left);
}

qint64 repaintMicroseconds(FormWindow *window)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Repaints; ++i) {
        window->runTick();
        window->fieldDisplay().paintUncovered();
        window->fieldDisplay().field()->repaint();
    }
    return clock.nsecsElapsed() / 1000;
}

} // namespace

class tst_FarOut : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void farOutShipsAreStoredMovedAndNotDrawn_data();
    void farOutShipsAreStoredMovedAndNotDrawn();
    void farOutShipsDoNotSlowPainting();
    void aLauncherAMillionClicksOutStillFlies();

private:
    Navigator *navigator = nullptr;
    FormWindow *fleet = nullptr;
    QImage empty; // the field with every ship well right of it
};

void tst_FarOut::init()
{
    navigator = new Navigator;
    fleet = navigator->openWindow(FormId::Form7);
    QVERIFY(QTest::qWaitForWindowExposed(fleet));
    settle();
    placeShips(fleet, 20000);
    fleet->fieldDisplay().paintUncovered();
    fleet->fieldDisplay().field()->repaint();
    empty = screenPixels(fleet);
}

void tst_FarOut::cleanup()
{
    delete navigator;
    navigator = nullptr;
}

void tst_FarOut::farOutShipsAreStoredMovedAndNotDrawn_data()
{
    QTest::addColumn<float>("left");
    QTest::newRow("2^24 + 2, where whole twips end") << 16777218.0f;
    QTest::newRow("2^31, after weeks of drifting right") << 2147483648.0f;
    QTest::newRow("beyond 2^31 pixels") << 4.0e10f;
    QTest::newRow("1e30") << 1.0e30f;
    QTest::newRow("-2^31") << -2147483648.0f;
    QTest::newRow("-1e30") << -1.0e30f;
    QTest::newRow("the largest float") << 3.4028235e38f;
    QTest::newRow("the lowest float") << -3.4028235e38f;
}

void tst_FarOut::farOutShipsAreStoredMovedAndNotDrawn()
{
    QFETCH(float, left);
    StageWindow &stage = fleet->stage();
    placeShips(fleet, left);
    for (const StageWindow::Drifter &ship : stage.drifters())
        QCOMPARE(stage.sprite(ship.element).left, left);
    fleet->fieldDisplay().paintUncovered();
    fleet->fieldDisplay().field()->repaint();
    QCOMPARE(screenPixels(fleet), empty);

    // One tick: each ship moves by its velocity, in single precision; one whose right edge is
    // left of the field comes back at 8910.
    fleet->runTick();
    for (const StageWindow::Drifter &ship : stage.drifters()) {
        const Sprite box = stage.sprite(ship.element);
        const float moved = left + ship.velocity;
        const float expected = moved + box.width < 0 ? 8910.0f : moved;
        QCOMPARE(box.left, expected);
    }
    if (left > 0) {
        fleet->fieldDisplay().paintUncovered();
        fleet->fieldDisplay().field()->repaint();
        QCOMPARE(screenPixels(fleet), empty);
    }
    // A shot from the launcher flies as always: nothing out there is hit.
    button(fleet, "Command3")->click();
    const Sprite launcher = stage.sprite(stage.launcher());
    QCOMPARE(stage.sprite(stage.shot()).left, launcher.left + 100.0f);
}

void tst_FarOut::farOutShipsDoNotSlowPainting()
{
    placeShips(fleet, 4000);
    repaintMicroseconds(fleet); // warms up caches
    const qint64 home = repaintMicroseconds(fleet);
    placeShips(fleet, 1.0e30f);
    const qint64 far = repaintMicroseconds(fleet);
    placeShips(fleet, 2147483648.0f);
    const qint64 weeks = repaintMicroseconds(fleet);
    qInfo("%d ticks and repaints: ships at home %lld us, at 1e30 %lld us, at 2^31 %lld us",
          Repaints, home, far, weeks);
    QVERIFY(far <= home * PaintSlowdownAllowed + PaintSlackMicroseconds);
    QVERIFY(weeks <= home * PaintSlowdownAllowed + PaintSlackMicroseconds);
}

void tst_FarOut::aLauncherAMillionClicksOutStillFlies()
{
    constexpr int Clicks = 1'000'000;
    QPushButton *rightward = button(fleet, "Command2");
    StageWindow &stage = fleet->stage();
    const int step = stage.element(stage.indexOf("Command2")).click.step;
    float expected = stage.sprite(stage.launcher()).left;
    for (int i = 0; i < Clicks; ++i) {
        rightward->click();
        expected += float(step);
    }
    // Every click moved it by the step, stored in single precision, with no limit.
    QCOMPARE(stage.sprite(stage.launcher()).left, expected);
    QVERIFY(expected > float(step) * Clicks / 2);
    fleet->fieldDisplay().field()->repaint();
    const QImage before = screenPixels(fleet);
    button(fleet, "Command3")->click();
    const Sprite launcher = stage.sprite(stage.launcher());
    const Sprite shot = stage.sprite(stage.shot());
    QCOMPARE(shot.left, launcher.left + 100.0f);
    QCOMPARE(shot.top, launcher.top);
    // The flight out there drew nothing on the field.
    fleet->fieldDisplay().field()->repaint();
    QCOMPARE(screenPixels(fleet), before);
}

QTEST_MAIN(tst_FarOut)
#include "tst_farout.moc"

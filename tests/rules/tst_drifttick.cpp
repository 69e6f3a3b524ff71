/*
 * Checks how a tick moves the drifting ships and when a ship that has gone off to the left is put
 * back at TargetWrapLeft. Tests of single velocities build a one-ship Sea, the others take
 * Stages::form2; both call DriftTick::run on a StageWindow and read the places back through
 * sprite(). TickResult::wrapped holds one bit per drifter slot, bit 0 being the first. The window
 * carries the state from tick to tick, so each test makes its own.
 */
#include "recordingdisplay.h"

#include "drifttick.h"
#include "gameconstants.h"
#include "shotflight.h"
#include "stages.h"
#include "stagewindow.h"

#include <QTest>

#include <array>

namespace {

using enum ElementKind;

// One ship of the width of most ships; each test gives it a left and a velocity.
constexpr std::array<Element, 1> seaLayout = {
        Element {.name = "Picture2",
                 .kind = PictureBox,
                 .role = Role::LiveTarget,
                 .image = ImageId::Ship,
                 .left = 0,
                 .top = 480,
                 .width = 2175,
                 .height = 495},
};

// drift has to stay declared ahead of definition: members are initialised in declaration order,
// and definition is built from drift.
struct Sea
{
    std::array<DriftEntry, 1> drift;
    StageDefinition definition;

    Sea(float, int velocity)
        : drift {DriftEntry {"Picture2", velocity}}, definition {.name = "sea",
                                                                 .clientWidth = 7500,
                                                                 .clientHeight = 8000,
                                                                 .layout = seaLayout,
                                                                 .drift = drift}
    { }
};

// Ticks until the first tick on which the ship is put at TargetWrapLeft; 0 when it never is
// within the limit.
int ticksToWrap(StageWindow &window, int limit)
{
    // Counting starts anew with each call, so a call made right after a wrap measures one full
    // period.
    for (int tick = 1; tick <= limit; ++tick) {
        if (DriftTick::run(window).wrapped & 1u)
            return tick;
    }
    return 0;
}

} // namespace

class tst_DriftTick : public QObject
{
    Q_OBJECT

private slots:
    void shipWrapsOnTheFirstTickItsRightEdgeIsLeftOfTheField_data();
    void shipWrapsOnTheFirstTickItsRightEdgeIsLeftOfTheField();
    void rightMoversNeverWrapAndGrowByTheirVelocity();
    void everyShipMovesBeforeAnyIsTested();
    void practiceStageFollowsItsTicksForAMillionTicks();
    void practiceDecoyLeavesTheFieldForGood();
    void liveShipMovesOnFromItsRestartAfterAHit();
    void launcherAndShotAreNeverTouched();
};

void tst_DriftTick::shipWrapsOnTheFirstTickItsRightEdgeIsLeftOfTheField_data()
{
    QTest::addColumn<float>("left");
    QTest::addColumn<int>("velocity");
    QTest::addColumn<int>("firstWrap");
    QTest::addColumn<int>("period");
    // The right edge is 5040 + 2175 - 60k after k ticks, first below 0 at k = 121. A lap from 8910
    // starts with the right edge at 11085, and 11085 / 60 rounds up to 185.
    QTest::newRow("-60 from 5040: tick 121, then every 185") << 5040.0f << -60 << 121 << 185;
    // Right edge exactly 0 after the move stays; one more tick wraps it.
    QTest::newRow("right edge exactly 0 is kept") << -2115.0f << -60 << 2 << 185;
    // Three moves leave the right edge at 6375 - 6000 = 375, the fourth would put it at -1625.
    // Later laps take 11085 / 2000 rounded up, which is 6.
    QTest::newRow("-2000 from 4200: three moves, the fourth wraps") << 4200.0f << -2000 << 4 << 6;
    QTest::newRow("designed beyond the right edge drifts in") << 11280.0f << -300 << 45 << 37;
    QTest::newRow("-700 from 10320: 18 ticks, then 16") << 10320.0f << -700 << 18 << 16;
}

void tst_DriftTick::shipWrapsOnTheFirstTickItsRightEdgeIsLeftOfTheField()
{
    QFETCH(float, left);
    QFETCH(int, velocity);
    QFETCH(int, firstWrap);
    QFETCH(int, period);

    Sea sea(left, velocity);
    StageWindow window(sea.definition);
    // The layout fixes the ship's left at 0, so the row's own start is set here.
    window.setLeft(0, left);

    QCOMPARE(ticksToWrap(window, 100000), firstWrap);
    QCOMPARE(window.sprite(0).left, TargetWrapLeft);
    // The ship now stands at TargetWrapLeft, so the laps depend on the velocity and no longer on
    // the start.
    for (int lap = 0; lap < 3; ++lap)
        QCOMPARE(ticksToWrap(window, 100000), period);
}

void tst_DriftTick::rightMoversNeverWrapAndGrowByTheirVelocity()
{
    Sea sea(-1560, 160);
    StageWindow window(sea.definition);
    window.setLeft(0, -1560);
    QCOMPARE(ticksToWrap(window, 100000), 0);
    // The end value 15998440 is below 2^24, so these whole-number steps add up in single precision
    // without rounding.
    QCOMPARE(window.sprite(0).left, -1560.0f + 160.0f * 100000);
}

void tst_DriftTick::everyShipMovesBeforeAnyIsTested()
{
    // Form2's two ships: after the first tick each has moved once by its own velocity.
    StageWindow window(Stages::form2);
    DriftTick::run(window);
    // 5040 - 60 for the live ship, and -240 + 60 for the decoy below.
    QCOMPARE(window.sprite(window.liveTarget()).left, 4980.0f);
    QCOMPARE(window.sprite(window.indexOf("Picture4")).left, -180.0f);
    QCOMPARE(window.sprite(window.liveTarget()).top, 480.0f);
}

void tst_DriftTick::practiceStageFollowsItsTicksForAMillionTicks()
{
    StageWindow window(Stages::form2);
    const int ship = window.liveTarget();
    int wraps = 0;
    for (int tick = 1; tick <= 1000000; ++tick) {
        const TickResult result = DriftTick::run(window);
        const float left = window.sprite(ship).left;
        // Between wraps the live ship stands at 8910 - 60k, k ticks after its last wrap.
        if (result.wrapped & 1u) {
            ++wraps;
            // Wraps are due on ticks 121, 306, 491 and so on, so a wrap that is early, late or
            // left out shows at the next one.
            QCOMPARE(tick, 121 + (wraps - 1) * 185);
            QCOMPARE(left, TargetWrapLeft);
        }
        // The lowest place is -2160 on tick 120, with the right edge at 15; the highest is 8910,
        // on a wrap.
        if (left + 2175.0f < 0 || left > 8910.0f)
            QFAIL(qPrintable(QStringLiteral("left %1 on tick %2").arg(left).arg(tick)));
    }
    // 999879 / 185 gives 5404 whole laps after the first wrap, so 5405 wraps in all.
    QCOMPARE(wraps, (1000000 - 121) / 185 + 1);
}

void tst_DriftTick::practiceDecoyLeavesTheFieldForGood()
{
    StageWindow window(Stages::form2);
    const int decoy = window.indexOf("Picture4");
    for (int tick = 1; tick <= 128; ++tick)
        DriftTick::run(window);
    // -240 + 128 * 60; the next tick puts the left edge on 7500.
    QCOMPARE(window.sprite(decoy).left, 7440.0f);
    DriftTick::run(window);
    QCOMPARE(window.sprite(decoy).left, 7500.0f);
    // Past the window's right edge it drifts on and never comes back.
    const int slot = 1;
    // The bits of wrapped go by drifter slot, not by element index, so the slot is tied to the
    // decoy before its bit is tested.
    QCOMPARE(window.drifters()[slot].element, decoy);
    for (int tick = 1; tick <= 100000; ++tick) {
        if (DriftTick::run(window).wrapped & (1u << slot))
            QFAIL(qPrintable(QStringLiteral("the decoy wrapped on tick %1").arg(tick)));
    }
    QCOMPARE(window.sprite(decoy).left, 7500.0f + 60.0f * 100000);
}

void tst_DriftTick::liveShipMovesOnFromItsRestartAfterAHit()
{
    StageWindow window(Stages::form2);
    // Twenty ticks bring the ship to 5040 - 1200 = 3840. It then spans 3840 to 6015, around the
    // test point of the first shot at x 4420.
    for (int tick = 1; tick <= 20; ++tick)
        DriftTick::run(window);
    // The live ship now stands over the later flights' test point.
    const FlightResult flight = ShotFlight::run(window, 1);
    QVERIFY(flight.hit);
    QCOMPARE(window.sprite(window.liveTarget()).left, TargetHitLeft);
    DriftTick::run(window);
    // The hit only changes where the ship stands; the drift goes on from there at the same 60 a
    // tick.
    QCOMPARE(window.sprite(window.liveTarget()).left, TargetHitLeft - 60);
}

void tst_DriftTick::launcherAndShotAreNeverTouched()
{
    StageWindow window(Stages::form2);
    RecordingDisplay display(window);
    // 500 ticks take in three wraps of the live ship, on 121, 306 and 491, so both plain moves and
    // restarts get the chance to disturb the other elements.
    for (int tick = 0; tick < 500; ++tick)
        DriftTick::run(window);
    QCOMPARE(window.sprite(window.launcher()).left, 4080.0f);
    QCOMPARE(window.sprite(window.shot()).left, 4320.0f);
    QCOMPARE(window.sprite(window.shot()).top, 6600.0f);
}

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(tst_DriftTick)
#include "tst_drifttick.moc"

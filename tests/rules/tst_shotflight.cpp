/*
 * Checks a shot's whole flight and the launcher moves that come before it. ShotFlight::run lifts
 * the shot by a step at a time while its top is above 0, tests one point against the live ship
 * after each step, and puts the shot back at the launcher at the end. On a hit it beeps, moves the
 * ship to TargetHitLeft and gives the stage's reward before the shot goes back. The small range
 * stages keep the numbers simple, while Stages::form2 supplies the designed places; a
 * RecordingDisplay shows what was reported on the way.
 */
#include "recordingdisplay.h"

#include "gameconstants.h"
#include "launchermovement.h"
#include "shotflight.h"
#include "stages.h"
#include "stagewindow.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using enum ElementKind;

// A launcher, its shot and one live ship whose place each test sets; a decoy stands in the
// shot's path, in front of everything, and must never count.
constexpr std::array<Element, 4> rangeLayout = {
        Element {.name = "Picture4",
                 .kind = PictureBox,
                 .role = Role::Decoy,
                 .image = ImageId::Ship,
                 .left = 3000,
                 .top = 3000,
                 .width = 2175,
                 .height = 495},
        Element {.name = "Picture3",
                 .kind = PictureBox,
                 .role = Role::Shot,
                 .image = ImageId::Shot,
                 .left = 4100,
                 .top = 6480,
                 .width = 135,
                 .height = 255},
        Element {.name = "Picture2",
                 .kind = PictureBox,
                 .role = Role::LiveTarget,
                 .image = ImageId::Ship,
                 .left = 100000,
                 .top = 480,
                 .width = 2175,
                 .height = 495},
        Element {.name = "Picture1",
                 .kind = PictureBox,
                 .role = Role::Launcher,
                 .image = ImageId::Launcher,
                 .left = 4000,
                 .top = 6480,
                 .width = 495,
                 .height = 495},
};

// The same range with a scoreboard in its designed captions.
constexpr std::array<Element, 6> scoredLayout = {
        rangeLayout[0],
        rangeLayout[1],
        rangeLayout[2],
        rangeLayout[3],
        Element {.name = "Label3",
                 .kind = Label,
                 .caption = "0 ",
                 .left = 6000,
                 .top = 6000,
                 .width = 735,
                 .height = 375},
        Element {.name = "Label5",
                 .kind = Label,
                 .caption = "0",
                 .left = 6000,
                 .top = 6480,
                 .width = 735,
                 .height = 375},
};

// Asks for a scoreboard reward but has no labels for it. The live ship starts at x 100000, far
// from the shot's path, so a flight here misses unless a test moves the ship.
constexpr StageDefinition range = {
        .name = "range",
        .clientWidth = 7500,
        .clientHeight = 8000,
        .layout = rangeLayout,
        .reward = {.kind = RewardKind::Scoreboard, .points = 20},
};

// The same reward with both labels present, so a hit can be read from the captions.
constexpr StageDefinition scoredRange = {
        .name = "scoredRange",
        .clientWidth = 7500,
        .clientHeight = 8000,
        .layout = scoredLayout,
        .reward = {.kind = RewardKind::Scoreboard, .points = 20},
};

// Rewards with a message box instead, which lets a test look at the window in the middle of a
// flight.
constexpr StageDefinition boxRange = {
        .name = "boxRange",
        .clientWidth = 7500,
        .clientHeight = 8000,
        .layout = rangeLayout,
        .reward = {.kind = RewardKind::MessageBox, .message = "well done", .caption = ""},
};

} // namespace

class tst_ShotFlight : public QObject
{
    Q_OBJECT

private slots:
    void flightWithoutHitTakesTopOverStepRoundedUpAndEndsAtTheLauncher_data();
    void flightWithoutHitTakesTopOverStepRoundedUpAndEndsAtTheLauncher();
    void testPointMustLieStrictlyInsideTheLiveShip_data();
    void testPointMustLieStrictlyInsideTheLiveShip();
    void hitBeepsSendsTheShipToItsRestartAndRewardsOnce();
    void aRangeWithoutScoreboardLabelsCountsNothing();
    void messageRewardIsShownWithTheShotStillAtTheHit();
    void shotPassesDecoysWithoutEffect();
    void firstFlightStartsFromTheDesignedPlaceLaterOnesFromTheLauncher();
    void topStoresEveryTwipExactly();
    void moveButtonsShiftLauncherAndShotTogetherWithoutLimit_data();
    void moveButtonsShiftLauncherAndShotTogetherWithoutLimit();
};

void tst_ShotFlight::flightWithoutHitTakesTopOverStepRoundedUpAndEndsAtTheLauncher_data()
{
    QTest::addColumn<float>("top");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("steps");
    QTest::addColumn<float>("lastTop");
    QTest::newRow("step 1 from 6480") << 6480.0f << 1 << 6480 << 0.0f;
    // 6240 / 8 = 780 with nothing left over. A top of exactly 0 ends the flight, so there is no
    // further step.
    QTest::newRow("step 8 from 6240 ends at exactly 0") << 6240.0f << 8 << 780 << 0.0f;
    // 6120 / 900 is 6.8, so seven steps: 6120 - 6300 = -180. The last step is taken in full and
    // not cut off at 0.
    QTest::newRow("step 900 from 6120 ends below 0") << 6120.0f << 900 << 7 << -180.0f;
    QTest::newRow("step 200 from 6120") << 6120.0f << 200 << 31 << -80.0f;
    QTest::newRow("top already 0 makes no step") << 0.0f << 1 << 0 << 0.0f;
    QTest::newRow("top below 0 makes no step") << -50.0f << 3 << 0 << 0.0f;
    // 7.5, 5.5, 3.5 and 1.5 are above 0 and each allow a step, which makes four and ends at -0.5.
    // Rounding the top to whole twips first would change the last top.
    QTest::newRow("a sub-pixel top") << 7.5f << 2 << 4 << -0.5f;
}

void tst_ShotFlight::flightWithoutHitTakesTopOverStepRoundedUpAndEndsAtTheLauncher()
{
    QFETCH(float, top);
    QFETCH(int, step);
    QFETCH(int, steps);
    QFETCH(float, lastTop);

    StageWindow window(range);
    RecordingDisplay display(window);
    // Only the shot's top is changed; its left stays at 4100, clear of the live ship at 100000.
    window.setTop(window.shot(), top);

    const FlightResult flight = ShotFlight::run(window, step);

    QCOMPARE(flight.steps, steps);
    QVERIFY(!flight.hit);
    // A flight without steps has no last top to compare.
    if (steps > 0)
        QCOMPARE(flight.lastTop, lastTop);
    // One refresh of the shot alone for every step.
    QCOMPARE(int(display.refreshed.size()), steps);
    // The return to the launcher adds no refresh, or the count above would be one too high.
    QVERIFY(std::all_of(display.refreshed.begin(), display.refreshed.end(),
                        [&](int e) { return e == window.shot(); }));
    // The launcher's 4000 + 100, and its top. The shot gets there even when it made no step.
    QCOMPARE(window.sprite(window.shot()).left, 4100.0f);
    QCOMPARE(window.sprite(window.shot()).top, 6480.0f);
    QCOMPARE(display.beeps, 0);
}

void tst_ShotFlight::testPointMustLieStrictlyInsideTheLiveShip_data()
{
    QTest::addColumn<float>("shipLeft");
    QTest::addColumn<float>("shipTop");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<float>("hitTop");
    // The shot's left is 4100, so the test point's x is 4200; the ship spans 480 to 975 down.
    QTest::newRow("well inside hits at y 974, not 975") << 3000.0f << 480.0f << 1 << true << 974.0f;
    // The ship's left edge at 4199 is one less than the test point's 4200, the smallest whole
    // distance that counts as inside.
    QTest::newRow("x one twip right of the left edge") << 4199.0f << 480.0f << 1 << true << 974.0f;
    QTest::newRow("x on the left edge") << 4200.0f << 480.0f << 1 << false << 0.0f;
    // 2025 + 2175 = 4200, so the point lies on the right edge and misses; the next row moves the
    // ship by one and hits.
    QTest::newRow("x on the right edge") << 2025.0f << 480.0f << 1 << false << 0.0f;
    QTest::newRow("x one twip left of the right edge") << 2026.0f << 480.0f << 1 << true << 974.0f;
    // Steps of 600 jump over the ship's rows: from 6480 the test points are 1080, 480, -120.
    QTest::newRow("y on the top edge") << 3000.0f << 480.0f << 600 << false << 0.0f;
    // The ship spans 479 to 974, so the tenth test point, at 480, is inside by one twip. The
    // ninth, at 1080, was still below it.
    QTest::newRow("y one twip below the top edge") << 3000.0f << 479.0f << 600 << true << 480.0f;
    // The bottom edge is 585 + 495 = 1080, which the ninth test point meets exactly, and the tenth
    // at 480 is already above the ship.
    QTest::newRow("y on the bottom edge") << 3000.0f << 585.0f << 600 << false << 0.0f;
    QTest::newRow("y one twip above the bottom edge")
            << 3000.0f << 586.0f << 600 << true << 1080.0f;
}

void tst_ShotFlight::testPointMustLieStrictlyInsideTheLiveShip()
{
    QFETCH(float, shipLeft);
    QFETCH(float, shipTop);
    QFETCH(int, step);
    QFETCH(bool, hit);
    QFETCH(float, hitTop);

    StageWindow window(range);
    RecordingDisplay display(window);
    window.setLeft(window.liveTarget(), shipLeft);
    window.setTop(window.liveTarget(), shipTop);
    // The decoy is taken out of the path, which leaves the live ship as the one thing the point
    // could meet.
    window.setLeft(window.indexOf("Picture4"), 100000);

    const FlightResult flight = ShotFlight::run(window, step);

    QCOMPARE(flight.hit, hit);
    QCOMPARE(display.beeps, hit ? 1 : 0);
    // Whole-number division rounded up: for step 600, (6480 + 599) / 600 = 11 steps from 6480 down
    // to -120.
    const int allSteps = (6480 + step - 1) / step;
    if (hit) {
        QCOMPARE(flight.lastTop, hitTop);
        // A hit ends the flight at once: 6480 - 974 = 5506 steps of 1, or 6000 / 600 = 10 steps
        // for a hit at 480. hitTop has no meaning in the rows that miss.
        QCOMPARE(flight.steps, int((6480 - hitTop) / float(step)));
    } else {
        QCOMPARE(flight.steps, allSteps);
    }
}

void tst_ShotFlight::hitBeepsSendsTheShipToItsRestartAndRewardsOnce()
{
    StageWindow window(scoredRange);
    RecordingDisplay display(window);
    // The ship now spans 3000 to 5175, around the test point at x 4200.
    window.setLeft(window.liveTarget(), 3000);
    const int hits = window.indexOf("Label3");
    const int score = window.indexOf("Label5");

    const FlightResult flight = ShotFlight::run(window, 1);

    QVERIFY(flight.hit);
    QCOMPARE(display.beeps, 1);
    // The hit changes the ship's left alone; its top stays at the designed 480.
    QCOMPARE(window.sprite(window.liveTarget()).left, TargetHitLeft);
    QCOMPARE(window.sprite(window.liveTarget()).top, 480.0f);
    QCOMPARE(window.sprite(window.shot()).left, 4100.0f);
    QCOMPARE(window.sprite(window.shot()).top, 6480.0f);
    // One hit counted and its points scored, each caption written once.
    QCOMPARE(window.caption(hits), std::string("1"));
    QCOMPARE(window.caption(score), std::string("20"));
    QCOMPARE(display.captions, (std::vector<int> {hits, score}));

    // The ship at 4800 is out of the next flight's path: nothing more is counted.
    QVERIFY(!ShotFlight::run(window, 1).hit);
    QCOMPARE(display.beeps, 1);
    QCOMPARE(window.caption(hits), std::string("1"));
    QCOMPARE(window.caption(score), std::string("20"));
}

void tst_ShotFlight::aRangeWithoutScoreboardLabelsCountsNothing()
{
    StageWindow window(range);
    RecordingDisplay display(window);
    window.setLeft(window.liveTarget(), 3000);
    // Makes sure the range really lacks the label, since the test means little otherwise.
    QCOMPARE(window.indexOf("Label5"), -1);
    // The missing labels stop the counting alone: the flight still reports a hit, beeps and moves
    // the ship.
    QVERIFY(ShotFlight::run(window, 1).hit);
    QCOMPARE(display.beeps, 1);
    QVERIFY(display.captions.empty());
    QCOMPARE(window.sprite(window.liveTarget()).left, TargetHitLeft);
}

void tst_ShotFlight::messageRewardIsShownWithTheShotStillAtTheHit()
{
    StageWindow window(boxRange);
    RecordingDisplay display(window);
    window.setLeft(window.liveTarget(), 3000);

    ShotFlight::run(window, 1);

    // The places below were copied while the message was showing, so they tell the order of the
    // steps: the ship has already gone to TargetHitLeft, but the shot still stands at 974. Putting
    // the shot back before the reward would break this.
    QCOMPARE(display.messages, std::vector<std::string> {"well done"});
    QCOMPARE(display.messageCaptions, std::vector<std::string> {ApplicationTitle});
    QCOMPARE(display.shotAtMessage.top, 974.0f);
    QCOMPARE(display.targetAtMessage.left, TargetHitLeft);
    // Once the flight is over the shot is back at the launcher's top.
    QCOMPARE(window.sprite(window.shot()).top, 6480.0f);

    ShotFlight::run(window, 1);
    QCOMPARE(display.messages.size(), std::size_t(1)); // the ship at 4800 is out of the path
    // The ship is put back in the path, and the reward is given again: it belongs to each hit and
    // not to the first one of a stage.
    window.setLeft(window.liveTarget(), 3000);
    ShotFlight::run(window, 1);
    QCOMPARE(display.messages.size(), std::size_t(2));
}

void tst_ShotFlight::shotPassesDecoysWithoutEffect()
{
    StageWindow window(range);
    RecordingDisplay display(window);
    // The decoy spans 3000 to 5175 across the path at 3000 to 3495 down.
    const FlightResult flight = ShotFlight::run(window, 1);
    QVERIFY(!flight.hit);
    // All 6480 steps are made, so the decoy neither stops nor shortens the flight.
    QCOMPARE(flight.steps, 6480);
    QCOMPARE(display.beeps, 0);
    QCOMPARE(window.sprite(window.indexOf("Picture4")).left, 3000.0f);
}

void tst_ShotFlight::firstFlightStartsFromTheDesignedPlaceLaterOnesFromTheLauncher()
{
    StageWindow window(Stages::form2);
    RecordingDisplay display(window);

    const FlightResult first = ShotFlight::run(window, 1);
    // The shot is designed at 4320, and the test point lies 100 to the right of it. Its top of
    // 6600 takes 6600 steps of 1.
    QCOMPARE(first.testX, 4420.0f);
    QCOMPARE(first.steps, 6600);
    QVERIFY(!first.hit);

    const FlightResult later = ShotFlight::run(window, 1);
    // After a flight the shot rests at the launcher's 4080 + 100 = 4180, which puts the test point
    // at 4280. It also starts from 6480 now, 120 steps less. Any code that places the shot at the
    // launcher before the first flight would change both results.
    QCOMPARE(later.testX, 4280.0f);
    QCOMPARE(later.steps, 6480);
}

void tst_ShotFlight::topStoresEveryTwipExactly()
{
    StageWindow window(Stages::form2);
    const int shot = window.shot();
    for (float top = 6600.0f; top > 6500.0f; top -= 1.0f) {
        // Each step starts from the value read back from the window, so an error in storing it
        // would add up over the hundred steps.
        window.setTop(shot, window.sprite(shot).top - 1.0f);
        QCOMPARE(window.sprite(shot).top, top - 1.0f);
    }
    // Half twips are kept as well, which storage in whole numbers would lose.
    window.setTop(shot, 1234.5f);
    QCOMPARE(window.sprite(shot).top, 1234.5f);
}

void tst_ShotFlight::moveButtonsShiftLauncherAndShotTogetherWithoutLimit_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("clicks");
    QTest::newRow("ten to the left, past the edge") << -100 << 10;
    QTest::newRow("ten to the right") << 100 << 10;
    QTest::newRow("a million to the right") << 300 << 1000000;
    QTest::newRow("a million to the left") << -50 << 1000000;
}

void tst_ShotFlight::moveButtonsShiftLauncherAndShotTogetherWithoutLimit()
{
    QFETCH(int, step);
    QFETCH(int, clicks);

    StageWindow window(Stages::form2);
    for (int i = 0; i < clicks; ++i)
        LauncherMovement::run(window, step);

    // Worked out in double, so the expected place is not rounded like the stored one.
    const double expected = 4080.0 + double(step) * clicks;
    const double launcherLeft = window.sprite(window.launcher()).left;
    // Moving sideways leaves both tops alone, and the shot keeps its designed 6600 until a flight
    // ends.
    QCOMPARE(window.sprite(window.launcher()).top, 6480.0f);
    QCOMPARE(window.sprite(window.shot()).top, 6600.0f);
    if (std::abs(expected) < (1 << 24)) {
        // Whole twips below 2^24 are exact in single precision.
        QCOMPARE(launcherLeft, expected);
        // The designed distance, 4320 - 4080. Moving does not bring the shot to the launcher's
        // offset of 100; that is left to the flight.
        QCOMPARE(window.sprite(window.shot()).left - window.sprite(window.launcher()).left, 240.0f);
    } else {
        // Far out, every write rounds to single precision; the plane still gets there.
        QVERIFY(std::abs(launcherLeft - expected) < std::abs(expected) * 0.05);
        // The two lefts are rounded separately, so their distance can wander. Near 3 * 10^8
        // neighbouring floats are 32 apart, and a step of 300 comes out as 288.
        QVERIFY(std::abs(window.sprite(window.shot()).left - window.sprite(window.launcher()).left)
                < 1000);
    }

    // After ten steps to the right the test point is at 5420, within the ship's 5040 to 7215, so
    // the step size matters here: 900 at a time goes from 1200 to 300 and jumps over the ship's
    // rows at 480 to 975. A smaller step could hit.
    const FlightResult flight = ShotFlight::run(window, 900);
    QVERIFY(!flight.hit);
    // The shot's place is taken from the launcher afresh after the flight, which removes any
    // distance built up by rounding.
    QCOMPARE(window.sprite(window.shot()).left,
             window.sprite(window.launcher()).left + ShotOffsetX);
}

QTEST_GUILESS_MAIN(tst_ShotFlight)
#include "tst_shotflight.moc"

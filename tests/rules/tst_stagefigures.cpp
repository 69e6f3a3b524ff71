// The figures of the stage windows, played out on their definitions without a window: when
// the ships wrap and how often, where the right-movers leave for good, which test points of a
// flight fall in the live ship's rows, how many steps a flight takes, the passes of the fast
// ships, which launch moments hit, the blind stage's cover strip and the reward texts.
#include "recordingdisplay.h"

#include "drifttick.h"
#include "gameconstants.h"
#include "launchermovement.h"
#include "shotflight.h"
#include "stagedisplay.h"
#include "stages.h"
#include "stagewindow.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Plays the stages without a screen and checks the exact ticks, positions and hits that follow
// from their definitions. A StageWindow is built from a definition; DriftTick::run() then moves
// its ships by one tick, LauncherMovement::run() does one click on an arrow and ShotFlight::run()
// flies one shot to its end, all on that window's sprites. A RecordingDisplay, where one is
// attached, notes refreshes, beeps and messages. Order matters throughout: a window's first flight
// starts from the shot's designed place and later ones from the launcher, so many tests fly once
// beforehand.
Q_DECLARE_METATYPE(FormId)

namespace {

// The id must have a definition, since the pointer is dereferenced unchecked.
const StageDefinition &stage(FormId id)
{
    return *Stages::definition(id);
}

// The pointer carries no length, so the name has to end in a zero byte, as a literal does, for the
// %s in the row tags.
const char *stageName(FormId id)
{
    return stage(id).name.data();
}

// Where a ship stands in its window's drift table: the bit of TickResult::wrapped.
int driftSlot(const StageDefinition &definition, std::string_view ship)
{
    // Entry i of the table answers to bit 1u << i. The -1 for a ship that doesn't drift must be
    // ruled out before shifting, which the callers do with QVERIFY.
    for (std::size_t i = 0; i < definition.drift.size(); ++i) {
        if (definition.drift[i].ship == ship)
            return static_cast<int>(i);
    }
    return -1;
}

// The step the window's definition binds to a button.
int buttonStep(const StageWindow &window, std::string_view button)
{
    // An unknown button gives step 0 rather than a failure, so a misspelt name shows up later as a
    // shot or a launcher that doesn't behave as expected.
    const int index = window.indexOf(button);
    return index < 0 ? 0 : window.element(index).click.step;
}

// Ticks the window until its live ship stands at the given left; false when it never does
// within a thousand ticks.
bool tickUntilLiveShipAt(StageWindow &window, float left)
{
    // The place is checked before each tick, so a ship already there needs none, and on success
    // the window stays at just that moment. Exact comparison works because the lefts are whole
    // numbers, which a float holds exactly. All the other ships drift along meanwhile.
    for (int tick = 0; tick <= 1000; ++tick) {
        if (window.sprite(window.liveTarget()).left == left)
            return true;
        DriftTick::run(window);
    }
    return false;
}

} // namespace

// The class has no data members. Each row builds its own StageWindow, so the ticks and flights of
// one row leave no trace in the next.
class tst_StageFigures : public QObject
{
    Q_OBJECT

private slots:
    void shipWrapsFirstOnItsTickAndThenEveryPeriod_data();
    void shipWrapsFirstOnItsTickAndThenEveryPeriod();
    void rightMoverIsBeyondTheRightEdgeFromItsTickForGood_data();
    void rightMoverIsBeyondTheRightEdgeFromItsTickForGood();
    void cloneCrowdWrapsOnlyTheseShipsOnTheseTicks_data();
    void cloneCrowdWrapsOnlyTheseShipsOnTheseTicks();
    void cloneCrowdKeepsItsOffsetsFromAnUnhitLiveShip_data();
    void cloneCrowdKeepsItsOffsetsFromAnUnhitLiveShip();
    void powerShotTestsTheLiveShipRowsOnlyAtThesePoints_data();
    void powerShotTestsTheLiveShipRowsOnlyAtThesePoints();
    void flightTakesItsStepsFromTheDesignedTopThenFromTheLauncher_data();
    void flightTakesItsStepsFromTheDesignedTopThenFromTheLauncher();
    void fastShipRunsThroughItsPassTickByTick_data();
    void fastShipRunsThroughItsPassTickByTick();
    void shotHitsOnlyWhenTheShipStandsOverTheTestPointAtTheClick_data();
    void shotHitsOnlyWhenTheShipStandsOverTheTestPointAtTheClick();
    void liveShipGoesOnFromItsRestartAfterAHit_data();
    void liveShipGoesOnFromItsRestartAfterAHit();
    void coverStripNeverMovesWhateverTicksMovesAndFlightsDo();
    void coverStripLiesOverTheLauncherWhereverItStandsInsideTheWindow();
    void hitMessageReadsExactly_data();
    void hitMessageReadsExactly();
    void captionReadsCharacterByCharacter_data();
    void captionReadsCharacterByCharacter();
};

void tst_StageFigures::shipWrapsFirstOnItsTickAndThenEveryPeriod_data()
{
    QTest::addColumn<FormId>("form");
    QTest::addColumn<QString>("ship");
    // The first wrap depends on where the ship is designed to start. The period does not, as each
    // later pass begins at the same left: Picture17 has a period of 24 in both Form7 and Form3,
    // but wraps first on tick 28 in one and on 29 in the other.
    QTest::addColumn<int>("firstWrap");
    QTest::addColumn<int>("period");

    struct Row
    {
        FormId form;
        const char *ship;
        int firstWrap;
        int period;
    };
    const Row rows[] = {
            // The Stage 2 fleet.
            {FormId::Form7, "Picture17", 28, 24},
            {FormId::Form7, "Picture18", 36, 30},
            {FormId::Form7, "Picture20", 42, 37},
            {FormId::Form7, "Picture19", 43, 37},
            {FormId::Form7, "Picture21", 43, 37},
            {FormId::Form7, "Picture22", 43, 37},
            {FormId::Form7, "Picture15", 46, 66},
            {FormId::Form7, "Picture16", 58, 66},
            {FormId::Form7, "Picture2", 61, 70},
            {FormId::Form7, "Picture14", 61, 66},
            {FormId::Form7, "Picture9", 62, 69},
            {FormId::Form7, "Picture10", 65, 70},
            {FormId::Form7, "Picture11", 77, 86},
            {FormId::Form7, "Picture12", 77, 86},
            {FormId::Form7, "Picture13", 81, 124},
            // The same fleet laid out for the power stage.
            {FormId::Form3, "Picture20", 27, 37},
            {FormId::Form3, "Picture17", 29, 24},
            {FormId::Form3, "Picture21", 35, 37},
            {FormId::Form3, "Picture18", 38, 30},
            {FormId::Form3, "Picture15", 45, 66},
            {FormId::Form3, "Picture19", 45, 37},
            {FormId::Form3, "Picture22", 45, 37},
            {FormId::Form3, "Picture16", 58, 66},
            {FormId::Form3, "Picture2", 61, 70},
            {FormId::Form3, "Picture9", 61, 69},
            {FormId::Form3, "Picture14", 61, 66},
            {FormId::Form3, "Picture10", 64, 70},
            {FormId::Form3, "Picture11", 76, 86},
            {FormId::Form3, "Picture12", 76, 86},
            {FormId::Form3, "Picture13", 79, 124},
            // The shadow clones: the short Picture9 laps one tick quicker.
            {FormId::Form4, "Picture7", 57, 62},
            {FormId::Form4, "Picture8", 57, 62},
            {FormId::Form4, "Picture6", 58, 62},
            {FormId::Form4, "Picture10", 58, 62},
            {FormId::Form4, "Picture5", 59, 62},
            {FormId::Form4, "Picture9", 59, 61},
            {FormId::Form4, "Picture2", 61, 62},
            {FormId::Form4, "Picture4", 62, 62},
            {FormId::Form4, "Picture13", 63, 62},
            {FormId::Form4, "Picture14", 65, 62},
            {FormId::Form4, "Picture15", 65, 62},
            {FormId::Form4, "Picture12", 66, 62},
            {FormId::Form4, "Picture16", 66, 62},
            {FormId::Form4, "Picture11", 67, 62},
            {FormId::Form4, "Picture17", 67, 62},
            // The blind stage's left-movers.
            {FormId::Form10, "Picture8", 16, 70},
            {FormId::Form10, "Picture2", 43, 70},
            {FormId::Form10, "Picture5", 49, 70},
            {FormId::Form10, "Picture7", 50, 70},
            {FormId::Form10, "Picture6", 67, 101},
    };
    // addRow() formats its tag like printf, so a failing row names the window, the ship and its
    // figures.
    for (const Row &row : rows) {
        QTest::addRow("%s %s: tick %d, then every %d", stageName(row.form), row.ship, row.firstWrap,
                      row.period)
                << row.form << QString::fromLatin1(row.ship) << row.firstWrap << row.period;
    }
}

void tst_StageFigures::shipWrapsFirstOnItsTickAndThenEveryPeriod()
{
    QFETCH(FormId, form);
    QFETCH(QString, ship);
    QFETCH(int, firstWrap);
    QFETCH(int, period);

    const StageDefinition &definition = stage(form);
    const int slot = driftSlot(definition, ship.toStdString());
    // The shift below needs a slot that is not negative, so a ship missing from the drift table
    // stops the row here.
    QVERIFY(slot >= 0);
    StageWindow window(definition);
    const int index = window.indexOf(ship.toStdString());

    QList<int> wraps;
    // Four wraps are watched. Form10's Picture8, with 16 and 70, has to wrap on ticks 16, 86, 156
    // and 226.
    const int lastTick = firstWrap + 3 * period;
    for (int tick = 1; tick <= lastTick; ++tick) {
        // Each tick up to the last is looked at, so a wrap at a wrong moment is caught as well as
        // a missing one. On the tick of the wrap the ship already stands at TargetWrapLeft.
        if (DriftTick::run(window).wrapped & (1u << slot)) {
            wraps << tick;
            QCOMPARE(window.sprite(index).left, TargetWrapLeft);
        }
    }
    const QList<int> expected {firstWrap, firstWrap + period, firstWrap + 2 * period, lastTick};
    QCOMPARE(wraps, expected);
}

void tst_StageFigures::rightMoverIsBeyondTheRightEdgeFromItsTickForGood_data()
{
    QTest::addColumn<FormId>("form");
    QTest::addColumn<QString>("ship");
    // The first tick after which the ship's left is at or past the client width: with 111, the
    // ship is still in view after tick 110 and out of it after tick 111.
    QTest::addColumn<int>("beyondFrom");

    // A plain literal fits the QString column, because Qt Test turns a const char * into a
    // QString.
    QTest::newRow("Form7 Picture8 from 111") << FormId::Form7 << "Picture8" << 111;
    QTest::newRow("Form7 Picture7 from 139") << FormId::Form7 << "Picture7" << 139;
    QTest::newRow("Form7 Picture6 from 167") << FormId::Form7 << "Picture6" << 167;
    QTest::newRow("Form7 Picture5 from 200") << FormId::Form7 << "Picture5" << 200;
    QTest::newRow("Form7 Picture4 from 250") << FormId::Form7 << "Picture4" << 250;
    QTest::newRow("Form3 Picture8 from 112") << FormId::Form3 << "Picture8" << 112;
    QTest::newRow("Form3 Picture7 from 140") << FormId::Form3 << "Picture7" << 140;
    QTest::newRow("Form3 Picture6 from 168") << FormId::Form3 << "Picture6" << 168;
    QTest::newRow("Form3 Picture5 from 201") << FormId::Form3 << "Picture5" << 201;
    QTest::newRow("Form3 Picture4 from 251") << FormId::Form3 << "Picture4" << 251;
    QTest::newRow("Form10 Picture9 from 32") << FormId::Form10 << "Picture9" << 32;
    QTest::newRow("Form10 Picture4 from 49") << FormId::Form10 << "Picture4" << 49;
}

void tst_StageFigures::rightMoverIsBeyondTheRightEdgeFromItsTickForGood()
{
    QFETCH(FormId, form);
    QFETCH(QString, ship);
    QFETCH(int, beyondFrom);

    const StageDefinition &definition = stage(form);
    const int slot = driftSlot(definition, ship.toStdString());
    QVERIFY(slot >= 0);
    StageWindow window(definition);
    const int index = window.indexOf(ship.toStdString());
    const float velocity
            = static_cast<float>(definition.drift[static_cast<std::size_t>(slot)].velocity);

    // Stops one tick short, so that the check below proves the ship has not left earlier than the
    // row says.
    for (int tick = 1; tick < beyondFrom; ++tick)
        DriftTick::run(window);
    QVERIFY(window.sprite(index).left < definition.clientWidth);
    // Goes on for 5001 ticks. Each must advance the ship by exactly its velocity, without the wrap
    // bit, so no late return goes unnoticed.
    for (int tick = beyondFrom; tick <= beyondFrom + 5000; ++tick) {
        const float before = window.sprite(index).left;
        // The tick is run inside the check itself. QVERIFY evaluates its argument in each build,
        // unlike an assert, so the step isn't lost in a release build.
        QVERIFY((DriftTick::run(window).wrapped & (1u << slot)) == 0);
        const float left = window.sprite(index).left;
        QCOMPARE(left, before + velocity);
        if (left < definition.clientWidth)
            QFAIL(qPrintable(QStringLiteral("back in view at %1 on tick %2").arg(left).arg(tick)));
    }
}

void tst_StageFigures::cloneCrowdWrapsOnlyTheseShipsOnTheseTicks_data()
{
    QTest::addColumn<int>("tick");
    QTest::addColumn<QStringList>("ships");

    // The ticks on which nothing wraps are rows too; they fix the edges at 56 and 68 and the gaps
    // at 60 and 64.
    QTest::newRow("56: none") << 56 << QStringList {};
    QTest::newRow("57") << 57 << QStringList {"Picture7", "Picture8"};
    QTest::newRow("58") << 58 << QStringList {"Picture6", "Picture10"};
    QTest::newRow("59") << 59 << QStringList {"Picture5", "Picture9"};
    QTest::newRow("60: none") << 60 << QStringList {};
    QTest::newRow("61") << 61 << QStringList {"Picture2"};
    QTest::newRow("62") << 62 << QStringList {"Picture4"};
    QTest::newRow("63") << 63 << QStringList {"Picture13"};
    QTest::newRow("64: none") << 64 << QStringList {};
    QTest::newRow("65") << 65 << QStringList {"Picture14", "Picture15"};
    QTest::newRow("66") << 66 << QStringList {"Picture12", "Picture16"};
    QTest::newRow("67") << 67 << QStringList {"Picture11", "Picture17"};
    QTest::newRow("68: none") << 68 << QStringList {};
}

void tst_StageFigures::cloneCrowdWrapsOnlyTheseShipsOnTheseTicks()
{
    QFETCH(int, tick);
    QFETCH(QStringList, ships);

    const StageDefinition &definition = stage(FormId::Form4);
    StageWindow window(definition);
    // Overwritten on each tick, so what is left after the loop is the last tick's result and not a
    // sum of all the wraps so far.
    TickResult result;
    for (int t = 1; t <= tick; ++t)
        result = DriftTick::run(window);
    QStringList wrapped;
    // The names come out in the order of the drift table, so a row with two ships has to list them
    // in that order.
    for (std::size_t i = 0; i < definition.drift.size(); ++i) {
        if (result.wrapped & (1u << i)) {
            const std::string_view name = definition.drift[i].ship;
            wrapped << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        }
    }
    QCOMPARE(wrapped, ships);
}

void tst_StageFigures::cloneCrowdKeepsItsOffsetsFromAnUnhitLiveShip_data()
{
    QTest::addColumn<QString>("ship");
    QTest::addColumn<float>("offset");
    QTest::addColumn<float>("driftPerPass");

    // The offsets follow from the first wraps, at 180 a tick. The live ship, Picture2, wraps on
    // tick 61; Picture7 does so on 57, four ticks sooner, and is 4 x 180 = 720 to its left.
    // Picture11 wraps on 67, six ticks later, and stands 1080 to its right.
    QTest::newRow("Picture7 -720") << "Picture7" << -720.0f << 0.0f;
    QTest::newRow("Picture8 -720") << "Picture8" << -720.0f << 0.0f;
    QTest::newRow("Picture6 -540") << "Picture6" << -540.0f << 0.0f;
    QTest::newRow("Picture10 -540") << "Picture10" << -540.0f << 0.0f;
    QTest::newRow("Picture5 -360") << "Picture5" << -360.0f << 0.0f;
    QTest::newRow("Picture4 +180") << "Picture4" << 180.0f << 0.0f;
    QTest::newRow("Picture13 +360") << "Picture13" << 360.0f << 0.0f;
    QTest::newRow("Picture14 +720") << "Picture14" << 720.0f << 0.0f;
    QTest::newRow("Picture15 +720") << "Picture15" << 720.0f << 0.0f;
    QTest::newRow("Picture12 +900") << "Picture12" << 900.0f << 0.0f;
    QTest::newRow("Picture16 +900") << "Picture16" << 900.0f << 0.0f;
    QTest::newRow("Picture11 +1080") << "Picture11" << 1080.0f << 0.0f;
    QTest::newRow("Picture17 +1080") << "Picture17" << 1080.0f << 0.0f;
    // One tick shorter a pass: 180 further left in each.
    QTest::newRow("Picture9 -360, then 180 further left a pass")
            << "Picture9" << -360.0f << -180.0f;
}

void tst_StageFigures::cloneCrowdKeepsItsOffsetsFromAnUnhitLiveShip()
{
    QFETCH(QString, ship);
    QFETCH(float, offset);
    QFETCH(float, driftPerPass);

    // All have wrapped by tick 67; the crowd's next wraps begin on tick 119. The windows between
    // are free of ticks on which some have wrapped and others not yet.
    StageWindow window(stage(FormId::Form4));
    const int index = window.indexOf(ship.toStdString());
    const int live = window.liveTarget();
    int tick = 0;
    // Three passes are as many as these windows allow. They cover ticks 68 to 117, 130 to 179 and
    // 192 to 241. Picture9 laps in 61 ticks and wraps on 120, 181 and 242, so the third window
    // ends just before it. A fourth would end on 303, the tick of its next wrap.
    for (int pass = 0; pass < 3; ++pass) {
        const int from = 68 + 62 * pass;
        const int to = 117 + 62 * pass;
        // The count carries on from the previous pass. The ticks between two windows are run but
        // not compared, as some ships have wrapped by then and others have not.
        while (tick < to) {
            DriftTick::run(window);
            ++tick;
            if (tick < from)
                continue;
            // Picture9 loses 180 a pass, so it is expected at -360, -540 and -720; the others have
            // a drift of 0 and keep their offset.
            const float expected = offset + driftPerPass * static_cast<float>(pass);
            const float actual = window.sprite(index).left - window.sprite(live).left;
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("offset %1 on tick %2, expected %3")
                                         .arg(actual)
                                         .arg(tick)
                                         .arg(expected)));
        }
    }
}

void tst_StageFigures::powerShotTestsTheLiveShipRowsOnlyAtThesePoints_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fromLauncher");
    QTest::addColumn<QList<float>>("inRows");

    // The first flight starts at 6240 and the later ones at 6120. In steps of 900 the sixth stop
    // is at 840 or 720, and the seventh is already above the window, at -60 or -180. With the 200
    // of sk2 three stops fall in the rows from 6240, but two from 6120.
    QTest::newRow("SK3 first flight: 840") << "Command13" << false << QList<float> {840};
    QTest::newRow("SK3 later flight: 720") << "Command13" << true << QList<float> {720};
    QTest::newRow("sk2 first flight: 840, 640, 440")
            << "Command14" << false << QList<float> {840, 640, 440};
    QTest::newRow("sk2 later flight: 720, 520") << "Command14" << true << QList<float> {720, 520};
}

void tst_StageFigures::powerShotTestsTheLiveShipRowsOnlyAtThesePoints()
{
    QFETCH(QString, button);
    QFETCH(bool, fromLauncher);
    QFETCH(QList<float>, inRows);

    StageWindow window(stage(FormId::Form3));
    RecordingDisplay recorder(window);
    const int step = buttonStep(window, button.toStdString());
    // A flight flown just to bring the shot to the launcher, from where the measured one then
    // starts.
    if (fromLauncher)
        QVERIFY(!ShotFlight::run(window, step).hit);
    // Drops the tops noted during the preparatory flight; without this they would be mixed with
    // those of the flight under test.
    recorder.forgetRefreshes();

    QVERIFY(!ShotFlight::run(window, step).hit);
    // Reading the ship after the flight is sound, because no tick has been run and a miss leaves
    // it in place.
    const Sprite ship = window.sprite(window.liveTarget());
    QList<float> tested;
    for (float y : recorder.refreshedTopsOf(window.shot())) {
        // Both edges are exclusive: a top level with the ship's upper or lower edge does not count
        // as within its rows.
        if (y > ship.top && y < ship.top + ship.height)
            tested << y;
    }
    QCOMPARE(tested, inRows);
}

void tst_StageFigures::flightTakesItsStepsFromTheDesignedTopThenFromTheLauncher_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("firstSteps");
    QTest::addColumn<float>("firstLastTop");
    QTest::addColumn<int>("laterSteps");
    QTest::addColumn<float>("laterLastTop");

    // A flight ends at the first top that is 0 or less, so the step count is the starting top
    // divided by the step, rounded up. Step 8 from 6240 gives 780 and lands on 0; step 200 from
    // 6120 gives 30.6, so 31 steps, ending at 6120 - 6200 = -80.
    QTest::newRow("Low, step 1") << "Command7" << 6240 << 0.0f << 6120 << 0.0f;
    QTest::newRow("SK1, step 1") << "Command15" << 6240 << 0.0f << 6120 << 0.0f;
    QTest::newRow("fire, step 3") << "Command3" << 2080 << 0.0f << 2040 << 0.0f;
    QTest::newRow("Hi, step 3") << "Command8" << 2080 << 0.0f << 2040 << 0.0f;
    QTest::newRow("MAX, step 8, exactly 0") << "Command9" << 780 << 0.0f << 765 << 0.0f;
    QTest::newRow("sk2, step 200") << "Command14" << 32 << -160.0f << 31 << -80.0f;
    QTest::newRow("SK3, step 900") << "Command13" << 7 << -60.0f << 7 << -180.0f;
}

void tst_StageFigures::flightTakesItsStepsFromTheDesignedTopThenFromTheLauncher()
{
    QFETCH(QString, button);
    QFETCH(int, firstSteps);
    QFETCH(float, firstLastTop);
    QFETCH(int, laterSteps);
    QFETCH(float, laterLastTop);

    StageWindow window(stage(FormId::Form3));
    const int step = buttonStep(window, button.toStdString());

    // Both flights use the same window, since the second has to start from where the first left
    // the shot.
    const FlightResult first = ShotFlight::run(window, step);
    QVERIFY(!first.hit);
    QCOMPARE(first.steps, firstSteps);
    QCOMPARE(first.lastTop, firstLastTop);
    QCOMPARE(first.testX, 7180.0f);

    const FlightResult later = ShotFlight::run(window, step);
    QVERIFY(!later.hit);
    QCOMPARE(later.steps, laterSteps);
    QCOMPARE(later.lastTop, laterLastTop);
    // Later flights start from the launcher's left + 100, so they test at 6920.
    QCOMPARE(later.testX, 6920.0f);

    // The shot does not stay at its last top: once the flight is over it is back at the launcher,
    // ready for the next one.
    const Sprite shot = window.sprite(window.shot());
    QCOMPARE(shot.left, 6820.0f);
    QCOMPARE(shot.top, 6120.0f);
}

void tst_StageFigures::fastShipRunsThroughItsPassTickByTick_data()
{
    QTest::addColumn<FormId>("form");
    QTest::addColumn<QList<float>>("firstPass");
    QTest::addColumn<QList<float>>("pass");

    // The lists hold the lefts after each tick, so the starting place is not in them: 10320 - 700
    // gives 9620 as the first. The 8910 that opens a later pass is the tick of the wrap itself.
    QTest::newRow("Form5: 17 ticks from 10320, then passes of 16")
            << FormId::Form5 << QList<float> {9620, 8920, 8220, 7520, 6820, 6120, 5420, 4720, 4020,
                                              3320, 2620, 1920, 1220, 520,  -180, -880, -1580}
            << QList<float> {8910, 8210, 7510, 6810, 6110, 5410, 4710, 4010,
                             3310, 2610, 1910, 1210, 510,  -190, -890, -1590};
    QTest::newRow("Form6: 3 ticks from 4200, then passes of 6")
            << FormId::Form6 << QList<float> {2200, 200, -1800}
            << QList<float> {8910, 6910, 4910, 2910, 910, -1090};
}

void tst_StageFigures::fastShipRunsThroughItsPassTickByTick()
{
    QFETCH(FormId, form);
    QFETCH(QList<float>, firstPass);
    QFETCH(QList<float>, pass);

    StageWindow window(stage(form));
    // The expected list also sets how many ticks are run: 17 + 4 x 16 = 81 for Form5 and 3 + 4 x 6
    // = 27 for Form6. Four laps show that the passes repeat without shifting.
    QList<float> expected = firstPass;
    for (int lap = 0; lap < 4; ++lap)
        expected << pass;
    QList<float> lefts;
    for (qsizetype tick = 0; tick < expected.size(); ++tick) {
        DriftTick::run(window);
        lefts << window.sprite(window.liveTarget()).left;
    }
    QCOMPARE(lefts, expected);
}

void tst_StageFigures::shotHitsOnlyWhenTheShipStandsOverTheTestPointAtTheClick_data()
{
    QTest::addColumn<FormId>("form");
    QTest::addColumn<bool>("fromLauncher");
    QTest::addColumn<int>("rightClicks");
    QTest::addColumn<float>("shipLeft");
    QTest::addColumn<bool>("hit");

    struct Stage
    {
        FormId form;
        // The lefts at which the ship can stop in a pass after its first wrap, and those among
        // them at which a shot hits.
        QList<float> pass;
        QList<float> hits;
    };
    // The faster the ship, the fewer stops lie over the test point: three in a row at 700 a tick,
    // a single one at 2000.
    const Stage fast[] = {
            {FormId::Form5,
             {8910, 8210, 7510, 6810, 6110, 5410, 4710, 4010, 3310, 2610, 1910, 1210, 510, -190,
              -890, -1590},
             {6110, 5410, 4710}},
            {FormId::Form6, {8910, 6910, 4910, 2910, 910, -1090}, {2910}},
    };
    for (const Stage &s : fast) {
        // The first and the later shot test at different points, yet the same lefts are expected
        // to hit for both.
        for (bool fromLauncher : {false, true}) {
            for (float left : s.pass) {
                const bool hit = s.hits.contains(left);
                QTest::addRow("%s, %s shot, ship at %d: %s", stageName(s.form),
                              fromLauncher ? "later" : "first", static_cast<int>(left),
                              hit ? "hit" : "miss")
                        << s.form << fromLauncher << 0 << left << hit;
            }
        }
    }
    // The hidden ship at 6910 is within reach of a launcher driven beyond the right edge to
    // lefts 6710 to 8885, exclusive.
    QTest::newRow("Form6, later shot, 37 clicks right, ship at 6910: miss")
            << FormId::Form6 << true << 37 << 6910.0f << false;
    // The click counts come in pairs on either side of a limit: 37 and 38 at the near end of the
    // reach, 58 and 59 at the far end.
    QTest::newRow("Form6, later shot, 38 clicks right, ship at 6910: hit")
            << FormId::Form6 << true << 38 << 6910.0f << true;
    QTest::newRow("Form6, later shot, 58 clicks right, ship at 6910: hit")
            << FormId::Form6 << true << 58 << 6910.0f << true;
    QTest::newRow("Form6, later shot, 59 clicks right, ship at 6910: miss")
            << FormId::Form6 << true << 59 << 6910.0f << false;
    // The blind stage's first shot (test point 4060): the ship is over it from tick 4 to 16.
    for (int tick = 0; tick <= 17; ++tick) {
        // At 160 a tick the ship is at 4080 after three ticks, still right of the test point at
        // 4060, and at 3920 after the fourth, which is the first to hit. Ticks 0 to 3 and 17 are
        // there as the misses on both sides.
        const float left = 4560.0f - 160.0f * static_cast<float>(tick);
        const bool hit = tick >= 4 && tick <= 16;
        QTest::addRow("Form10, first shot, tick %d, ship at %d: %s", tick, static_cast<int>(left),
                      hit ? "hit" : "miss")
                << FormId::Form10 << false << 0 << left << hit;
    }
}

void tst_StageFigures::shotHitsOnlyWhenTheShipStandsOverTheTestPointAtTheClick()
{
    QFETCH(FormId, form);
    QFETCH(bool, fromLauncher);
    QFETCH(int, rightClicks);
    QFETCH(float, shipLeft);
    QFETCH(bool, hit);

    StageWindow window(stage(form));
    RecordingDisplay recorder(window);
    const int fire = buttonStep(window, "Command3");
    // At opening the ship stands clear of the shot, so a first flight puts the shot back at
    // the launcher without a hit.
    if (fromLauncher)
        QVERIFY(!ShotFlight::run(window, fire).hit);
    // The launcher is moved before the ticks are run, so the ship stands at the row's left at the
    // very moment of the shot.
    for (int click = 0; click < rightClicks; ++click)
        LauncherMovement::run(window, buttonStep(window, "Command2"));
    QVERIFY(tickUntilLiveShipAt(window, shipLeft));

    const FlightResult flight = ShotFlight::run(window, fire);
    QCOMPARE(flight.hit, hit);
    // The recorder has listened from the start, so this count also shows that the preparatory
    // flight didn't beep.
    QCOMPARE(recorder.beeps, hit ? 1 : 0);
    // A hit puts the ship at TargetHitLeft at once. After a miss it stands where it was, which
    // shows that a flight runs no drift tick of its own.
    QCOMPARE(window.sprite(window.liveTarget()).left, hit ? TargetHitLeft : shipLeft);
}

void tst_StageFigures::liveShipGoesOnFromItsRestartAfterAHit_data()
{
    QTest::addColumn<FormId>("form");
    QTest::addColumn<float>("hitAt");
    QTest::addColumn<QList<float>>("after");

    // The restart is at 4800 in all three windows, as the first left of each list plus the ship's
    // speed shows: 4100 + 700, 2800 + 2000 and 4640 + 160.
    QTest::newRow("Form5: 4100, 3400, ...")
            << FormId::Form5 << 6110.0f << QList<float> {4100, 3400, 2700, 2000};
    QTest::newRow("Form6: 2800, 800, -1200, then the wrap")
            << FormId::Form6 << 2910.0f << QList<float> {2800, 800, -1200, 8910, 6910};
    QTest::newRow("Form10: on at -160") << FormId::Form10 << 3760.0f << QList<float> {4640, 4480};
}

void tst_StageFigures::liveShipGoesOnFromItsRestartAfterAHit()
{
    QFETCH(FormId, form);
    QFETCH(float, hitAt);
    QFETCH(QList<float>, after);

    StageWindow window(stage(form));
    // Flown at opening and missing, so that the shot which hits below is one fired from the
    // launcher.
    QVERIFY(!ShotFlight::run(window, buttonStep(window, "Command3")).hit);
    QVERIFY(tickUntilLiveShipAt(window, hitAt));
    QVERIFY(ShotFlight::run(window, buttonStep(window, "Command3")).hit);
    // Checked before the next tick, because the drift goes on from this place and would hide it.
    QCOMPARE(window.sprite(window.liveTarget()).left, TargetHitLeft);
    QList<float> lefts;
    for (qsizetype tick = 0; tick < after.size(); ++tick) {
        DriftTick::run(window);
        lefts << window.sprite(window.liveTarget()).left;
    }
    QCOMPARE(lefts, after);
}

void tst_StageFigures::coverStripNeverMovesWhateverTicksMovesAndFlightsDo()
{
    StageWindow window(stage(FormId::Form10));
    const int cover = window.indexOf("Picture10");
    QVERIFY(cover >= 0);
    const Element &designed = window.element(cover);
    // The strip is missing from the drifters, so a tick has no entry by which to move it; the
    // rounds below then watch its actual place.
    for (const StageWindow::Drifter &ship : window.drifters())
        QVERIFY(ship.element != cover);

    const int left = buttonStep(window, "Command1");
    const int right = buttonStep(window, "Command2");
    const int fire = buttonStep(window, "Command3");
    int hits = 0;
    // Compares place and size with the design, which the window's element keeps while the sprite
    // is the part that play changes.
    const auto stays = [&] {
        const Sprite strip = window.sprite(cover);
        return strip.left == designed.left && strip.top == designed.top
                && strip.width == designed.width && strip.height == designed.height;
    };
    // The different beats mix the three actions: a tick in each round, a move in each third and a
    // flight in each fifth. The launcher is thus tried against the ship at many places of its
    // pass.
    for (int round = 0; round < 600; ++round) {
        const QByteArray where = QByteArray::number(round);
        DriftTick::run(window);
        QVERIFY2(stays(), ("after the tick of round " + where).constData());
        if (round % 3 == 0) {
            // Rounds divisible by three are even and odd by turns, so the moves alternate between
            // right and left and the launcher stays within one click of its start.
            LauncherMovement::run(window, round % 2 ? left : right);
            QVERIFY2(stays(), ("after the move of round " + where).constData());
        }
        if (round % 5 == 4) {
            if (ShotFlight::run(window, fire).hit)
                ++hits;
            QVERIFY2(stays(), ("after the flight of round " + where).constData());
        }
    }
    // The play above has gone through the hit reaction as well.
    QVERIFY(hits > 0);
}

void tst_StageFigures::coverStripLiesOverTheLauncherWhereverItStandsInsideTheWindow()
{
    const StageDefinition &definition = stage(FormId::Form10);
    StageWindow window(definition);
    const int cover = window.indexOf("Picture10");
    const int launcher = window.launcher();
    // Listed first of all: in front of the launcher and the shot.
    QCOMPARE(cover, 0);
    QVERIFY(launcher > cover && window.shot() > cover);

    // Just the part of the launcher inside the client area has to be hidden, so its span is cut to
    // the window from left to right. From top to bottom the strip must cover the launcher's full
    // height.
    const auto covered = [&] {
        const Sprite strip = window.sprite(cover);
        const Sprite plane = window.sprite(launcher);
        const float visibleLeft = std::max(plane.left, 0.0f);
        const float visibleRight = std::min(plane.left + plane.width, definition.clientWidth);
        return strip.left <= visibleLeft && strip.left + strip.width >= visibleRight
                && strip.top <= plane.top && strip.top + strip.height >= plane.top + plane.height;
    };
    const int left = buttonStep(window, "Command1");
    const int right = buttonStep(window, "Command2");
    // Drives the launcher out at the left edge, looking before each click. The loop ends because
    // "Command1" carries it left; a button without a step would keep it running.
    while (window.sprite(launcher).left + window.sprite(launcher).width > 0) {
        QVERIFY2(covered(), qPrintable(QString::number(window.sprite(launcher).left)));
        LauncherMovement::run(window, left);
    }
    // Now all the way across to the right edge. Places wholly left of the window show nothing that
    // could be covered, so they are passed over without a check.
    while (window.sprite(launcher).left < definition.clientWidth) {
        if (window.sprite(launcher).left + window.sprite(launcher).width > 0)
            QVERIFY2(covered(), qPrintable(QString::number(window.sprite(launcher).left)));
        LauncherMovement::run(window, right);
    }

    // After a flight the shot rests on the launcher's top, inside the strip's row.
    ShotFlight::run(window, buttonStep(window, "Command3"));
    const Sprite shot = window.sprite(window.shot());
    const Sprite strip = window.sprite(cover);
    // The tops being equal, the strip hides the shot's rows if the shot is no taller than the
    // strip, which the next line checks.
    QCOMPARE(shot.top, strip.top);
    QVERIFY(shot.top + shot.height <= strip.top + strip.height);

    // Forty clicks on "→" from the start take the launcher wholly right of the window.
    StageWindow fresh(definition);
    // Counted on a window of its own, since the launcher of the first one has been driven about
    // and no longer stands at its start.
    for (int click = 0; click < 40; ++click)
        LauncherMovement::run(fresh, right);
    QCOMPARE(fresh.sprite(fresh.launcher()).left, 7720.0f);
    QVERIFY(fresh.sprite(fresh.launcher()).left >= definition.clientWidth);
}

void tst_StageFigures::hitMessageReadsExactly_data()
{
    QTest::addColumn<FormId>("form");
    QTest::addColumn<float>("hitAt");
    QTest::addColumn<QString>("message");
    // The caption written in the definition, which may be empty, as against the one the display
    // was handed, which is never empty in these rows.
    QTest::addColumn<QString>("ownCaption");
    QTest::addColumn<QString>("shownCaption");

    // Three ideographic spaces before the word and four after it.
    QTest::newRow("Form4") << FormId::Form4 << 8640.0f
                           << QString::fromUtf8(
                                      "\u3000\u3000\u3000\u30CA\u30A4\u30B9\u30D0\u30B9\u30C6\u30A3"
                                      "\u30F3\u30B0\u3000\u3000\u3000\u3000")
                           << QString::fromUtf8("\u3088\u304F\u66B4\u3051\u305F\u306A")
                           << QString::fromUtf8("\u3088\u304F\u66B4\u3051\u305F\u306A");
    // One ASCII space before the word, a full-width exclamation mark after it, and no caption
    // of its own: the box shows the application title.
    QTest::newRow("Form6")
            << FormId::Form6 << 2910.0f
            << QString::fromUtf8(" \u30CA\u30A4\u30B9\u30D0\u30B9\u30C6\u30A3\u30F3\u30B0\uFF01")
            << QString() << QString::fromUtf8("\u30D4\u30B3\u30E9\u30C9");
}

void tst_StageFigures::hitMessageReadsExactly()
{
    QFETCH(FormId, form);
    QFETCH(float, hitAt);
    QFETCH(QString, message);
    QFETCH(QString, ownCaption);
    QFETCH(QString, shownCaption);

    const StageDefinition &definition = stage(form);
    QCOMPARE(definition.reward.kind, RewardKind::MessageBox);
    // The texts are read with their length, so that spaces at the end are compared too.
    QCOMPARE(QString::fromUtf8(definition.reward.message.data(),
                               static_cast<qsizetype>(definition.reward.message.size())),
             message);
    QCOMPARE(QString::fromUtf8(definition.reward.caption.data(),
                               static_cast<qsizetype>(definition.reward.caption.size())),
             ownCaption);

    StageWindow window(definition);
    RecordingDisplay recorder(window);
    // The ship is brought under fire without a preparatory flight, so the shot that hits is the
    // window's first.
    QVERIFY(tickUntilLiveShipAt(window, hitAt));
    QVERIFY(ShotFlight::run(window, buttonStep(window, "Command3")).hit);
    // Exactly one box for one hit; this check also keeps front() below from reading an empty list.
    QCOMPARE(recorder.messages.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(recorder.messages.front()), message);
    QCOMPARE(QString::fromStdString(recorder.messageCaptions.front()), shownCaption);
}

void tst_StageFigures::captionReadsCharacterByCharacter_data()
{
    QTest::addColumn<FormId>("form");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("caption");

    // The escapes spell out characters that look alike on screen, such as half-width and
    // full-width forms or an ideographic and an ASCII space, so a swapped one can be found.
    QTest::newRow("Form5 Label1: half-width katakana among full-width forms")
            << FormId::Form5 << "Label1"
            << QString::fromUtf8("\u30AA\u30FC\uFF01\u30B5\u30D7\u30E9\u30A4\u30BA\u30B9\u30D4"
                                 "\u30FC\u30C9\uFF08\uFF9F\u2200\uFF9F\uFF1B)\uFF71\uFF8B\uFF6C"
                                 "\uFF70");
    QTest::newRow("Form7 Label1: two ideographic spaces")
            << FormId::Form7 << "Label1"
            << QString::fromUtf8("\u30DD\u30A4\u30F3\u30C8\u3000\u3000\u767A\u5C04\u3057\u305F"
                                 "\u5F8C\u306F\u3001\u6F5C\u6C34\u8266\u304C\u6B62\u307E\u308B"
                                 "\u306E\u3067\u7C21\u5358\uFF01\uFF01");
    QTest::newRow("Form7 Label2: full-width brackets, a Latin Y and eleven tildes")
            << FormId::Form7 << "Label2"
            << QString::fromUtf8("\u767A\u5C04\u3059\u308B\u3068\u9ED2\u3044\u7DDA\u3092\u63CF"
                                 "\u304D\u306A\u304C\u3089\u9032\u3080\u306E\u306F\u3001\u5C0F"
                                 "\u30CD\u30BF\uFF08\uFF3E\uFF3EY~~~~~~~~~~~");
    // The space at the end counts: a caption of "0" alone fails this row.
    QTest::newRow("Form7 Label3: zero and a space") << FormId::Form7 << "Label3"
                                                    << "0 ";
    QTest::newRow("Form3 Label3: zero and a space") << FormId::Form3 << "Label3"
                                                    << "0 ";
    QTest::newRow("Form3 Command14: lower case") << FormId::Form3 << "Command14"
                                                 << "sk2";
    QTest::newRow("Form3 Command3")
            << FormId::Form3 << "Command3" << QString::fromUtf8("\u767A\u5C04");
}

void tst_StageFigures::captionReadsCharacterByCharacter()
{
    QFETCH(FormId, form);
    QFETCH(QString, element);
    QFETCH(QString, caption);

    StageWindow window(stage(form));
    const int index = window.indexOf(element.toStdString());
    // Guards the lookup below, as indexOf() gives a negative index for a name the window lacks.
    QVERIFY(index >= 0);
    // The text is taken from the freshly built window, not from the definition, so the row checks
    // what the window holds at opening.
    const std::string &text = window.caption(index);
    QCOMPARE(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), caption);
}

// No application object is created; the stages are played on StageWindow and a recording display,
// so none is needed. The moc output follows because the Q_OBJECT class is defined in this source
// file.
QTEST_APPLESS_MAIN(tst_StageFigures)
#include "tst_stagefigures.moc"

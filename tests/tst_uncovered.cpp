// What a moving box uncovers is painted again once the loop is idle: after ticks, moves and
// flights the window shows exactly what its elements composed afresh show, with no stale
// column left where a ship, the launcher or the shot stood.
#include "gamefixture.h"

#include "stages.h"

#include <QTest>

using namespace GameFixture;

namespace {

// Ticks between two checks: enough for every ship to have moved well past its old place, and
// for the fast ones to have wrapped.
constexpr int TicksPerRound = 7;
constexpr int Rounds = 6;

enum class Play { Ticks, MovesAndTicks, FlightsAndTicks };

} // namespace

class tst_Uncovered : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsItsElementsAfresh_data();
    void windowShowsItsElementsAfresh();
    void aTickShowsItsShipsMovesInItsOwnPaint_data();
    void aTickShowsItsShipsMovesInItsOwnPaint();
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
        QSKIP("the screen is compared at one device pixel a pixel");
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
        QSKIP("the screen is compared at one device pixel a pixel");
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

QTEST_MAIN(tst_Uncovered)
#include "tst_uncovered.moc"

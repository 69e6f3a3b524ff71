// The drift clocks of several open stages on a real X server: opened at different moments, once
// they have settled every window's tick runs in the same idle pass, and each window still ticks
// ten times a second.
#include "blockfor.h"
#include "eventspy.h"
#include "gamefixture.h"

#include <QTest>

#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace GameFixture;

namespace {

// A stage ticks ten times a second, whatever the game's own constants say.
constexpr double TickPeriodMilliseconds = 100;
// How long the clocks may take to fall into step after the last window opened.
constexpr int SettleMilliseconds = 1500;
// How long the ticks are recorded.
constexpr int RecordMilliseconds = 2000;
// How far a window's mean tick period over the recording may stray from the interval: Qt moves
// a clock's expiry by at most 5 % to bring it into step.
constexpr double PeriodSlackMilliseconds = TickPeriodMilliseconds / 20;

} // namespace

class tst_DriftClock : public QObject
{
    Q_OBJECT

private slots:
    void settledClocksTickInOnePassTenTimesASecond_data();
    void settledClocksTickInOnePassTenTimesASecond();
};

void tst_DriftClock::settledClocksTickInOnePassTenTimesASecond_data()
{
    QTest::addColumn<int>("stages");
    QTest::addColumn<int>("apart");
    QTest::addColumn<int>("busy");
    QTest::newRow("three stages opened 40 ms apart") << 3 << 40 << 0;
    QTest::newRow("every stage opened 13 ms apart") << 7 << 13 << 0;
    // Every clock falls due during the block; they must come out of it together.
    QTest::newRow("every stage, after the thread was busy for 350 ms") << 7 << 13 << 350;
}

void tst_DriftClock::settledClocksTickInOnePassTenTimesASecond()
{
    QFETCH(int, stages);
    QFETCH(int, apart);
    QFETCH(int, busy);
    Navigator navigator;
    // The idle hook's looks: every delivery to it is one loop pass of its deferred work.
    EventSpy looks(&navigator.scheduler());
    bool recording = false;
    struct Tick
    {
        int look; // the idle hook's look that ran it
        FormWindow *window;
        qint64 at;
    };
    std::vector<Tick> ticks;
    QElapsedTimer wall;
    for (int i = 0; i < stages; ++i) {
        FormWindow *window = navigator.openWindow(Stages::all()[std::size_t(i)]->id);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        connect(window, &FormWindow::ticked, this, [&, window] {
            if (recording)
                ticks.push_back({looks.count(), window, wall.elapsed()});
        });
        QTest::qWait(apart);
    }
    QTest::qWait(SettleMilliseconds);
    blockFor(busy);

    recording = true;
    wall.start();
    QTest::qWait(RecordMilliseconds);
    recording = false;
    const double expected = double(wall.elapsed()) / TickPeriodMilliseconds;
    looks.stop();

    std::map<int, std::multiset<FormWindow *>> byLook;
    std::map<FormWindow *, std::vector<qint64>> byWindow;
    for (const Tick &tick : ticks) {
        byLook[tick.look].insert(tick.window);
        byWindow[tick.window].push_back(tick.at);
    }
    for (const auto &[look, windows] : byLook) {
        const std::set<FormWindow *> distinct(windows.begin(), windows.end());
        QVERIFY2(int(distinct.size()) == stages && int(windows.size()) == stages,
                 qPrintable(QStringLiteral("look %1 ran %2 ticks of %3 of the %4 windows")
                                    .arg(look)
                                    .arg(windows.size())
                                    .arg(distinct.size())
                                    .arg(stages)));
    }
    QCOMPARE(int(byWindow.size()), stages);
    for (const auto &[window, times] : byWindow) {
        const int periods = int(times.size()) - 1;
        const double period = double(times.back() - times.front()) / std::max(periods, 1);
        QVERIFY2(periods >= expected - 2
                         && std::abs(period - TickPeriodMilliseconds) <= PeriodSlackMilliseconds,
                 qPrintable(QStringLiteral("%1 ticked %2 times in %3 ms, every %4 ms")
                                    .arg(window->objectName())
                                    .arg(times.size())
                                    .arg(wall.elapsed())
                                    .arg(period, 0, 'f', 1)));
    }
}

QTEST_MAIN(tst_DriftClock)
#include "tst_driftclock.moc"

#include "windowruns.h"

#include "benchloop.h"
#include "field/field.h"
#include "field/fielddisplay.h"
#include "field/scene.h"
#include "gameconstants.h"
#include "loop/idlescheduler.h"
#include "navigation/navigator.h"
#include "protocollog.h"
#include "rawwayland.h"
#include "rawx11.h"
#include "stagedisplay.h"
#include "stages.h"
#include "window/formwindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPushButton>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace BenchLoop;

namespace {

// Flight steps measured per stage, as their fire buttons have them.
constexpr int PracticeSteps[] = {1};
constexpr int PowerSteps[] = {1, 3, 8, 200, 900};
// Each flight is repeated until about this many steps were timed, at least MinimumPasses times.
constexpr int StepsPerFigure = 30000;
constexpr int MinimumPasses = 5;
constexpr int MaximumPasses = 400;
// Ticks timed in a full run.
constexpr int TickPasses = 200;
// A step longer than this waited for something beyond its own paint.
constexpr qint64 StallNanoseconds = 4'000'000;
// Where the raw Xlib window goes: right of every game window on the benchmark's screen.
constexpr int RawWindowLeft = 1300;
// How long the deferred paints and idle work may take to drain.
constexpr int DrainMilliseconds = 5000;

void print(const QByteArray &key, double value)
{
    // Seventeen digits give a double back exactly. The flush hands each line to the reader at
    // once, as a pipe is otherwise written in blocks.
    std::printf("%s %.17g\n", key.constData(), value);
    std::fflush(stdout);
}

// Takes a copy because nth_element reorders it. An even count gives the upper of the middle two:
// 10, 20, 30, 40 gives 30.
qint64 median(std::vector<qint64> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Runs the loop until the deferred paints and idle work have all run, without waiting.
void drain(const IdleScheduler &scheduler)
{
    QElapsedTimer clock;
    clock.start();
    // Runs at least once, since Qt may have paints queued when the scheduler has nothing pending.
    // Work that keeps coming back is cut off at DrainMilliseconds.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (scheduler.pending() && clock.elapsed() < DrainMilliseconds);
    QCoreApplication::processEvents();
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// On Wayland, waits until the compositor has taken every request the window has made, as a
// player's click always finds it: Qt sends its requests when its loop waits, which it does
// before a click reaches the game, and the plain client waits for each of its own. drain()
// never waits, so the window's last paint would otherwise go out with the flight's first
// step, which would wait for the compositor to take that paint too.
void settle()
{
    if (!onWayland())
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display = native
            ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"))
            : nullptr;
    if (!display)
        return;
    // A queue of its own, so that no event of Qt's is handled here.
    wl_event_queue *queue = wl_display_create_queue(display);
    wl_display_roundtrip_queue(display, queue);
    wl_event_queue_destroy(queue);
}

// The layout names the button for a step, and the widget is found by that same name. Null when the
// stage has no such button, and flight() then prints nothing.
QPushButton *fireButton(FormWindow *window, int step)
{
    for (const Element &e : window->stage().definition().layout) {
        if (e.kind == ElementKind::Button && e.click.command == Command::FireShot
            && e.click.step == step)
            return window->findChild<QPushButton *>(
                    QString::fromUtf8(e.name.data(), static_cast<qsizetype>(e.name.size())));
    }
    return nullptr;
}

QRect rawPlace(FormWindow *window)
{
    return QRect(QPoint(RawWindowLeft, 0), window->fieldDisplay().scene().bounds().size());
}

// Passes every call on to the window, and times each step of a flight on its own: from the
// end of the last step's refresh (or from the start) to the end of its own. Beside it, the
// pixels each step shows, as the field puts them past the backing store: the part of the
// shot's box that neither a picture box nor a button in front covers, in device pixels.
class StepWatch : public StageDisplay
{
public:
    StepWatch(FormWindow *window, const QElapsedTimer &clock) : window(window), clock(clock)
    {
        window->stage().setDisplay(this);
    }
    ~StepWatch() override { window->stage().setDisplay(window); }
    StepWatch(const StepWatch &) = delete;
    StepWatch &operator=(const StepWatch &) = delete;

    void start() { resumed = clock.nsecsElapsed(); }

    void spriteMoved(int element, const Sprite &before) override
    {
        window->spriteMoved(element, before);
    }
    void refresh(int element) override
    {
        window->refresh(element);
        steps.push_back(clock.nsecsElapsed() - resumed);
        const qint64 shown = shownPixels(element);
        pixels += shown;
        showing += shown > 0 ? 1 : 0;
        resumed = clock.nsecsElapsed();
    }
    void captionChanged(int element) override { window->captionChanged(element); }
    void intervalChanged(int milliseconds) override { window->intervalChanged(milliseconds); }
    void beep() override { window->beep(); }
    void message(std::string_view text, std::string_view caption) override
    {
        window->message(text, caption);
    }

    std::vector<qint64> steps; // nanoseconds, one per refresh
    qint64 pixels = 0; // over all steps
    int showing = 0; // the steps that show any pixel of the shot

private:
    qint64 shownPixels(int element) const
    {
        QRegion shown = window->fieldDisplay().scene().composer().shownPart(element);
        for (const QObject *child : window->fieldDisplay().field()->children()) {
            const auto *widget = qobject_cast<const QWidget *>(child);
            if (widget && widget->isVisible())
                shown -= widget->geometry();
        }
        qint64 count = 0;
        for (const QRect &r : window->fieldDisplay().places().devicePixels(shown))
            count += qint64(r.width()) * r.height();
        return count;
    }

    FormWindow *window;
    const QElapsedTimer &clock;
    qint64 resumed = 0;
};

// Counts the paints of the widgets it is installed on.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

WindowRuns::WindowRuns(Navigator &navigator, bool quick, bool rawX11, ProtocolLog *log)
    : navigator(navigator), quick(quick), rawX11(rawX11), log(log)
{
    clock.start();
}

bool WindowRuns::eventFilter(QObject *object, QEvent *event)
{
    if (object == watched && event->type() == QEvent::Paint) {
        ++paints;
        for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
            paintedPixels += qint64(r.width()) * r.height();
    }
    return QObject::eventFilter(object, event);
}

FormWindow *WindowRuns::open(FormId id)
{
    FormWindow *window = navigator.openWindow(id);
    if (!waitExposed(window)) {
        std::fprintf(stderr, "window %d was not shown\n", int(id));
        return nullptr;
    }
    // The ships stand still, so every pass flies the same path past them.
    window->intervalChanged(0);
    drain(navigator.scheduler());
    return window;
}

namespace {

// A flight's figures are printed under this key.
QByteArray flightKey(const StageWindow &stage, int step)
{
    return "flight."
            + QByteArray(stage.definition().name.data(), qsizetype(stage.definition().name.size()))
            + ".s" + QByteArray::number(step);
}

// The steps of a flight from the shot's designed place.
int flightSteps(const StageWindow &stage, int step)
{
    const Element &designed = stage.element(stage.shot());
    return static_cast<int>(std::ceil(designed.top / static_cast<float>(step)));
}

// The column the raw baselines climb in: the shot's box at its designed place.
QRect shotColumn(const StageWindow &stage)
{
    const QRect box = FieldPlaces::pixelRect(stage.sprite(stage.shot()));
    return QRect(FieldPlaces::pixelOf(stage.element(stage.shot()).left), 0, box.width(),
                 box.height());
}

} // namespace

// Puts the shot back at its designed place and lets the window settle, for the next pass.
void WindowRuns::rewind(FormWindow *window)
{
    StageWindow &stage = window->stage();
    const Element &designed = stage.element(stage.shot());
    stage.setLeft(stage.shot(), designed.left);
    stage.setTop(stage.shot(), designed.top);
    drain(navigator.scheduler());
    settle();
}

void WindowRuns::flight(FormWindow *window, int step)
{
    QPushButton *fire = fireButton(window, step);
    if (!fire)
        return;
    if (log) {
        countCommits(window, fire, step);
        return;
    }
    StageWindow &stage = window->stage();
    const Element &designed = stage.element(stage.shot());
    const int expected = flightSteps(stage, step);
    const int passes
            = quick ? 1 : std::clamp(StepsPerFigure / expected, MinimumPasses, MaximumPasses);
    std::unique_ptr<RawX11> raw;
    if (rawX11)
        raw = std::make_unique<RawX11>(rawPlace(window));
    const QRect column = shotColumn(stage);

    std::vector<qint64> flights, rawFlights;
    int rawBuffers = 0;
    int mostPaints = 0;
    watched = window->fieldDisplay().field();
    window->fieldDisplay().field()->installEventFilter(this);
    for (int pass = 0; pass < passes; ++pass) {
        rewind(window);
        paints = 0;
        const qint64 start = clock.nsecsElapsed();
        fire->click();
        flights.push_back(clock.nsecsElapsed() - start);
        mostPaints = std::max(mostPaints, paints);
        if (raw && raw->ready())
            rawFlights.push_back(
                    raw->climb(column, designed.top, static_cast<float>(step), expected));
        // A window of its own for each climb, mapped in front of the game's.
        if (onWayland() && rawWayland) {
            RawWayland plain(window->fieldDisplay().scene().bounds().size());
            const qint64 climb = plain.ready()
                    ? plain.climb(column, designed.top, static_cast<float>(step), expected)
                    : -1;
            if (climb >= 0)
                rawFlights.push_back(climb);
            else
                rawWayland = false;
            rawBuffers = std::max(rawBuffers, plain.buffers());
        }
    }
    // One more pass, not among the timed ones, each of its steps timed on its own.
    rewind(window);
    qint64 worstStep = 0;
    int stalls = 0;
    int watchedSteps = 0;
    int showingSteps = 0;
    qint64 shownPixels = 0;
    {
        StepWatch watch(window, clock);
        paints = 0;
        watch.start();
        fire->click();
        mostPaints = std::max(mostPaints, paints);
        for (qint64 one : watch.steps) {
            worstStep = std::max(worstStep, one);
            stalls += one > StallNanoseconds ? 1 : 0;
        }
        watchedSteps = int(watch.steps.size());
        shownPixels = watch.pixels;
        showingSteps = watch.showing;
    }
    window->fieldDisplay().field()->removeEventFilter(this);
    watched = nullptr;
    drain(navigator.scheduler());

    const QByteArray key = flightKey(stage, step);
    print(key + ".expected", expected);
    print(key + ".paints", mostPaints);
    print(key + ".pixelsPerStep", watchedSteps ? double(shownPixels) / watchedSteps : 0);
    print(key + ".showingSteps", showingSteps);
    print(key + ".passes", passes);
    print(key + ".ns", double(median(flights)));
    print(key + ".worstStepNs", double(worstStep));
    print(key + ".stalls", stalls);
    if (!rawFlights.empty())
        print(key + ".rawNs", double(median(rawFlights)));
    if (rawBuffers > 0)
        print(key + ".rawBuffers", rawBuffers);
}

void WindowRuns::countCommits(FormWindow *window, QPushButton *fire, int step)
{
    const StageWindow &stage = window->stage();
    const Element &designed = stage.element(stage.shot());
    const int expected = flightSteps(stage, step);
    // The window's first flight may also place the surface its steps are shown on.
    rewind(window);
    fire->click();
    rewind(window);
    log->takeCommits();
    fire->click();
    const int commits = log->takeCommits();
    drain(navigator.scheduler());
    const QByteArray key = flightKey(stage, step);
    print(key + ".commits", commits);
    // The plain client's window is made and has committed its white field first.
    RawWayland plain(window->fieldDisplay().scene().bounds().size());
    if (plain.ready()) {
        log->takeCommits();
        plain.climb(shotColumn(stage), designed.top, static_cast<float>(step), expected);
        print(key + ".rawCommits", log->takeCommits());
    }
}

void WindowRuns::flights()
{
    if (FormWindow *practice = open(FormId::Form2)) {
        for (int step : PracticeSteps)
            flight(practice, step);
        // Closed and drained before the next window opens, so that its remaining work does not run
        // into that one's figures.
        practice->close();
        drain(navigator.scheduler());
    }
    if (FormWindow *power = open(FormId::Form3)) {
        for (int step : PowerSteps)
            flight(power, step);
        power->close();
        drain(navigator.scheduler());
    }
}

void WindowRuns::tick()
{
    FormWindow *fleet = open(FormId::Form7);
    if (!fleet)
        return;
    const StageWindow &stage = fleet->stage();
    std::unique_ptr<RawX11> raw;
    if (rawX11)
        raw = std::make_unique<RawX11>(rawPlace(fleet));
    const int passes = quick ? MinimumPasses : TickPasses;
    std::vector<qint64> ticks, rawTicks;
    watched = fleet->fieldDisplay().field();
    fleet->fieldDisplay().field()->installEventFilter(this);
    qint64 pixels = 0;
    for (int pass = 0; pass < passes; ++pass) {
        paintedPixels = 0;
        const qint64 start = clock.nsecsElapsed();
        fleet->runTick();
        drain(navigator.scheduler());
        ticks.push_back(clock.nsecsElapsed() - start);
        pixels += paintedPixels;
        if (raw && raw->ready()) {
            std::vector<QRect> ships;
            for (const auto &ship : stage.drifters())
                ships.push_back(fleet->fieldDisplay().places().spriteRect(ship.element));
            rawTicks.push_back(raw->putAll(ships));
        }
    }
    fleet->fieldDisplay().field()->removeEventFilter(this);
    watched = nullptr;
    print("tick.ships", double(stage.drifters().size()));
    print("tick.ns", double(median(ticks)));
    print("tick.pixels", double(pixels) / passes);
    if (!rawTicks.empty())
        print("tick.rawNs", double(median(rawTicks)));
    fleet->close();
    drain(navigator.scheduler());
}

void WindowRuns::idle(Navigator &navigator, int windows, int seconds)
{
    std::vector<FormId> order = {FormId::Form1};
    for (const StageDefinition *stage : Stages::all())
        order.push_back(stage->id);
    int ticks = 0;
    PaintCounter fields;
    for (int i = 0; i < windows && i < int(order.size()); ++i) {
        FormWindow *window = navigator.openWindow(order[std::size_t(i)]);
        waitExposed(window);
        QObject::connect(window, &FormWindow::ticked, window, [&ticks] { ++ticks; });
        window->fieldDisplay().field()->installEventFilter(&fields);
    }
    // Every clock has started and the first paints are done.
    runLoopFor(1000);
    ticks = 0;
    fields.paints = 0;
    const qint64 cpuBefore = cpuNanoseconds();
    QElapsedTimer wall;
    wall.start();
    runLoopFor(seconds * 1000);
    print("idle.cpuNs", double(cpuNanoseconds() - cpuBefore));
    print("idle.wallNs", double(wall.nsecsElapsed()));
    print("idle.ticks", ticks);
    print("idle.paints", fields.paints);
}

// The performance benchmark. Started plainly it drives the whole run: it starts itself again
// inside each platform (X11, offscreen, Wayland) to measure the real windows there, starts the
// game's and a bare window's start-up probes and plain windows of the game's sizes for Qt's own
// idle and memory floor, runs the rules' micro-benchmarks, and prints one table of every figure
// beside its baseline. `--short` runs each piece briefly, to show that it works; its times mean
// little. On each weston one more child, untimed, counts the commits each flight sends the
// compositor, from the client library's own log of them.
#include "benchtable.h"
#include "engineruns.h"
#include "firstpaint.h"
#include "gameconstants.h"
#include "look/typeface.h"
#include "navigation/navigator.h"
#include "protocollog.h"
#include "windowruns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace {

using Figures = std::map<QString, double>;

constexpr double Missing = std::numeric_limits<double>::quiet_NaN();
// Goals the figures are held to.
constexpr double X11StepGoal = 1.15; // times the raw Xlib put-and-sync step
constexpr double WaylandStepGoal = 1.5; // times the raw Wayland attach-commit-and-wait step
constexpr double DoubleScaleGoal = 1.5; // times the same flight's at scale 1, on Wayland
constexpr double IdleFloorGoal = 1.1; // times Qt's floor with the stages' clocks in step
constexpr double StartupGoal = 1.05; // times the bare window
constexpr double MemoryGoalKb = 5 * 1024; // above 8 plain windows of the game's sizes
// Below this share of a core (windows without a clock) a ratio only compares noise.
constexpr double MeasurableShare = 0.0001;
// Windows left open for the idle figures, in the title window's order.
constexpr int IdleWindowCounts[] = {1, 4, 8};
constexpr int IdleSeconds = 30;
constexpr int QuickIdleSeconds = 3;
// Start-ups of each program, alternating, and memory readings.
constexpr int StartupRuns = 30;
constexpr int MemoryRuns = 3;
// What a memory run reports, in kilobytes: all resident memory, the X server's shared images
// and the heap with the images.
constexpr const char *MemoryKeys[] = {"rssKb", "shmemKb", "anonKb"};

struct FlightCase
{
    const char *form;
    int step;
};
// The last line of a child that has reported every figure, and how long it then may take
// to exit.
constexpr char DoneLine[] = "done 1\n";
constexpr int ExitWaitMilliseconds = 30000;
constexpr int PollMilliseconds = 1000;

constexpr FlightCase Flights[] = {
        {"Form2", 1}, {"Form3", 1}, {"Form3", 3}, {"Form3", 8}, {"Form3", 200}, {"Form3", 900},
};

bool failed = false;

double figure(const Figures &figures, const QString &key)
{
    const auto it = figures.find(key);
    return it == figures.end() ? Missing : it->second;
}

Figures runChild(const QString &program, const QStringList &arguments,
                 const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("BENCH_EXEC_NS"),
               QString::number(FirstPaint::monotonicNanoseconds()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    // Qt's Wayland platform now and then hangs in its display's teardown, after the child has
    // reported everything: such a child is ended a while after it has said it is done.
    QByteArray output;
    QElapsedTimer sinceDone;
    bool endedAfterReport = false;
    while (!child.waitForFinished(PollMilliseconds) && child.state() != QProcess::NotRunning) {
        output += child.readAllStandardOutput();
        if (!sinceDone.isValid() && output.contains(DoneLine))
            sinceDone.start();
        if (sinceDone.isValid() && sinceDone.elapsed() > ExitWaitMilliseconds) {
            std::fprintf(stderr, "bench: %s %s reported its figures but did not exit; ended\n",
                         qPrintable(program), qPrintable(arguments.join(u' ')));
            child.kill();
            child.waitForFinished(-1);
            endedAfterReport = true;
            break;
        }
    }
    output += child.readAllStandardOutput();
    Figures figures;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            figures[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    }
    if (endedAfterReport)
        return figures;
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || figures.empty()) {
        std::fprintf(stderr, "bench: %s %s did not finish\n", qPrintable(program),
                     qPrintable(arguments.join(u' ')));
        failed = true;
    }
    return figures;
}

QProcessEnvironment platform(const char *name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(name));
    if (std::strcmp(name, "wayland") == 0)
        env.insert(QStringLiteral("WAYLAND_DISPLAY"),
                   env.value(QStringLiteral("BENCH_WAYLAND_DISPLAY")));
    return env;
}

// The readings that came back, in order.
std::vector<double> sortedReadings(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(),
                                [](double v) { return !std::isfinite(v); }),
                 values.end());
    std::sort(values.begin(), values.end());
    return values;
}

double median(std::vector<double> values)
{
    values = sortedReadings(std::move(values));
    return values.empty() ? Missing : values[values.size() / 2];
}

// A program's start-ups: their median, then the middle half of them and the fastest and
// slowest, since one start on a shared machine can take twice another.
QString startSpread(std::vector<double> starts)
{
    starts = sortedReadings(std::move(starts));
    if (starts.empty())
        return BenchTable::millis(Missing);
    const auto ms = [](double ns) {
        return QString::number(ns / 1e6, 'f', 0);
    };
    return QStringLiteral("%1 (middle half %2–%3 ms, all %4–%5 ms)")
            .arg(BenchTable::millis(starts[starts.size() / 2]), ms(starts[starts.size() / 4]),
                 ms(starts[starts.size() * 3 / 4]), ms(starts.front()), ms(starts.back()));
}

QString verdict(bool met)
{
    return met ? QStringLiteral("yes") : QStringLiteral("no");
}

QString flightName(const FlightCase &c, double steps)
{
    return QStringLiteral("%1 step %2 (%3 steps)")
            .arg(QLatin1String(c.form))
            .arg(c.step)
            .arg(steps);
}

// A step's time and its whole flight's.
QString stepAndFlight(double stepNs, double flightNs)
{
    return QStringLiteral("%1 a step, flight %2")
            .arg(BenchTable::micros(stepNs), BenchTable::millis(flightNs));
}

int windowsChild(int argc, char *argv[], bool quick, bool commits)
{
    // Before the application connects to the compositor, which reads whether to log then.
    std::unique_ptr<ProtocolLog> log;
    if (commits) {
        log = std::make_unique<ProtocolLog>();
        if (!log->isOpen()) {
            std::fprintf(stderr, "bench: the protocol log could not be opened\n");
            return 1;
        }
    }
    QApplication app(argc, argv);
    QApplication::setFont(Typeface::font({}));
    Navigator navigator;
    WindowRuns runs(navigator, quick, QApplication::platformName() == QLatin1String("xcb"),
                    log.get());
    runs.flights();
    if (!log)
        runs.tick();
    std::fputs(DoneLine, stdout);
    std::fflush(stdout);
    // Ends as the game does, from its event loop: Qt's Wayland platform leaves that loop with
    // its display read settled, and can then shut down without waiting on its reader thread.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

int idleChild(int argc, char *argv[])
{
    const int windows = std::atoi(argv[2]);
    const int seconds = std::atoi(argv[3]);
    QApplication app(argc, argv);
    QApplication::setFont(Typeface::font({}));
    Navigator navigator;
    WindowRuns::idle(navigator, windows, seconds);
    return 0;
}

// A goal's text: at most so many times its baseline.
QString within(double goal)
{
    return QStringLiteral("≤ %1×").arg(goal);
}

// A count read back, or what stands where it was not.
QString counted(double count, const char *what)
{
    return std::isfinite(count) ? QStringLiteral("%1 %2").arg(count).arg(QLatin1String(what))
                                : QStringLiteral("%1 not counted").arg(QLatin1String(what));
}

// A step is its flight's duration over its steps, the median of all passes: the cost a player
// waits for. (Single steps are no better measure: an X round trip takes either about 30 or
// about 200 µs here, as the server happens to be woken.) The commits of a Wayland flight are
// counted in a child of their own, whose log of the protocol would slow the timed ones.
void flightRows(BenchTable &table, const Figures &x11, const Figures &offscreen,
                const Figures &wayland, const Figures &waylandTwice, const Figures &commits,
                const Figures &commitsTwice, bool waylandRun)
{
    const auto of = [](const Figures &figures, const QString &key, const char *name) {
        return figure(figures, key + QLatin1String(name));
    };
    // What a flight's steps put, and whether Qt painted the field meanwhile (it paints a step
    // itself only where the platform's direct way cannot show it).
    // A step whose shot lies wholly behind a picture box or a button in front shows nothing.
    const auto puts = [&of](const Figures &figures, const QString &key) {
        return QStringLiteral("%1 px put a step, %2 steps show any, %3 Qt paints of the field")
                .arg(of(figures, key, "pixelsPerStep"), 0, 'f', 0)
                .arg(of(figures, key, "showingSteps"))
                .arg(of(figures, key, "paints"));
    };
    // The worst of one more pass's steps, each timed on its own, and those that waited long.
    const auto stalls = [&of](const Figures &figures, const QString &key) {
        return QStringLiteral("worst step %1, %2 over 4 ms (one pass timed step by step)")
                .arg(BenchTable::millis(of(figures, key, "worstStepNs")))
                .arg(of(figures, key, "stalls"));
    };
    for (const FlightCase &c : Flights) {
        const QString key = QStringLiteral("flight.%1.s%2.").arg(QLatin1String(c.form)).arg(c.step);
        const double steps = of(x11, key, "expected");
        const double step = of(x11, key, "ns") / steps;
        const double rawStep = of(x11, key, "rawNs") / steps;
        table.add({QStringLiteral("X11 flight, %1; %2").arg(flightName(c, steps), puts(x11, key)),
                   stepAndFlight(step, of(x11, key, "ns")),
                   QStringLiteral("raw XPutImage + XSync: %1")
                           .arg(stepAndFlight(rawStep, of(x11, key, "rawNs"))),
                   BenchTable::times(step / rawStep), within(X11StepGoal),
                   verdict(step / rawStep <= X11StepGoal)});
    }
    const QString commitGoal = within(WaylandStepGoal) + QStringLiteral(", as many commits");
    for (const FlightCase &c : Flights) {
        const QString key = QStringLiteral("flight.%1.s%2.").arg(QLatin1String(c.form)).arg(c.step);
        const double steps = of(x11, key, "expected");
        if (!waylandRun) {
            table.add({QStringLiteral("Wayland flight, %1").arg(flightName(c, steps)),
                       QStringLiteral("not run: no compositor"),
                       {},
                       {},
                       commitGoal,
                       {}});
            continue;
        }
        const double step = of(wayland, key, "ns") / steps;
        const double rawStep = of(wayland, key, "rawNs") / steps;
        const double made = of(commits, key, "commits");
        const double plain = of(commits, key, "rawCommits");
        table.add({QStringLiteral("Wayland flight, %1; %2; %3")
                           .arg(flightName(c, steps), puts(wayland, key), stalls(wayland, key)),
                   QStringLiteral("%1; %2").arg(stepAndFlight(step, of(wayland, key, "ns")),
                                                counted(made, "commits")),
                   QStringLiteral("raw wl_shm attach + commit + round trip, %1 buffers: %2; %3")
                           .arg(of(wayland, key, "rawBuffers"))
                           .arg(stepAndFlight(rawStep, of(wayland, key, "rawNs")),
                                counted(plain, "commits")),
                   BenchTable::times(step / rawStep), commitGoal,
                   verdict(made == plain && step / rawStep <= WaylandStepGoal)});
    }
    // The same compositor showing its output at scale 2: four times the device pixels.
    const QString doubleGoal
            = within(DoubleScaleGoal) + QStringLiteral(", as many commits as the plain client");
    for (const FlightCase &c : Flights) {
        const QString key = QStringLiteral("flight.%1.s%2.").arg(QLatin1String(c.form)).arg(c.step);
        const double steps = of(x11, key, "expected");
        const QString name
                = QStringLiteral("Wayland flight at scale 2, %1").arg(flightName(c, steps));
        if (!waylandRun) {
            table.add({name, QStringLiteral("not run: no compositor"), {}, {}, doubleGoal, {}});
            continue;
        }
        const double flight = of(waylandTwice, key, "ns");
        const double once = of(wayland, key, "ns");
        const double made = of(commitsTwice, key, "commits");
        const double plain = of(commitsTwice, key, "rawCommits");
        table.add({QStringLiteral("%1; %2; %3")
                           .arg(name, puts(waylandTwice, key), stalls(waylandTwice, key)),
                   QStringLiteral("%1; %2 (the plain client at scale 2: %3)")
                           .arg(stepAndFlight(flight / steps, flight), counted(made, "commits"),
                                counted(plain, "commits")),
                   QStringLiteral("scale 1: %1").arg(stepAndFlight(once / steps, once)),
                   BenchTable::times(flight / once), doubleGoal,
                   verdict(made == plain && flight / once <= DoubleScaleGoal)});
    }
    for (const FlightCase &c : Flights) {
        const QString key = QStringLiteral("flight.%1.s%2.").arg(QLatin1String(c.form)).arg(c.step);
        const double steps = of(x11, key, "expected");
        const double step = of(offscreen, key, "ns") / steps;
        const double x11Step = of(x11, key, "ns") / steps;
        table.add({QStringLiteral("Offscreen flight, %1; %2")
                           .arg(flightName(c, steps), puts(offscreen, key)),
                   stepAndFlight(step, of(offscreen, key, "ns")),
                   QStringLiteral("X11: %1").arg(stepAndFlight(x11Step, of(x11, key, "ns"))),
                   BenchTable::times(step / x11Step),
                   {},
                   {}});
    }
}

int drive(bool quick)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString dir = QCoreApplication::applicationDirPath();
    const QString game = dir + QStringLiteral("/bench-gamestart");
    const QString bare = dir + QStringLiteral("/bench-barewindow");
    const QStringList quickArg = quick ? QStringList {QStringLiteral("--short")} : QStringList {};
    const bool waylandRun = !qEnvironmentVariableIsEmpty("BENCH_WAYLAND_DISPLAY");

    std::fprintf(stderr, "bench: flights and ticks on X11\n");
    const Figures x11
            = runChild(self, QStringList {QStringLiteral("--windows")} + quickArg, platform("xcb"));
    std::fprintf(stderr, "bench: flights and ticks offscreen\n");
    const Figures offscreen = runChild(self, QStringList {QStringLiteral("--windows")} + quickArg,
                                       platform("offscreen"));
    Figures wayland, waylandTwice, commits, commitsTwice;
    if (waylandRun) {
        const QStringList counting = {QStringLiteral("--windows"), QStringLiteral("--commits")};
        std::fprintf(stderr, "bench: flights and ticks on Wayland\n");
        wayland = runChild(self, QStringList {QStringLiteral("--windows")} + quickArg,
                           platform("wayland"));
        std::fprintf(stderr, "bench: the commits of the flights on Wayland\n");
        commits = runChild(self, counting, platform("wayland"));
        std::fprintf(stderr, "bench: flights and ticks on Wayland at scale 2\n");
        QProcessEnvironment twice = platform("wayland");
        twice.insert(QStringLiteral("WAYLAND_DISPLAY"),
                     twice.value(QStringLiteral("BENCH_WAYLAND_DISPLAY_X2")));
        waylandTwice = runChild(self, QStringList {QStringLiteral("--windows")} + quickArg, twice);
        std::fprintf(stderr, "bench: the commits of the flights on Wayland at scale 2\n");
        commitsTwice = runChild(self, counting, twice);
    }

    BenchTable table;
    flightRows(table, x11, offscreen, wayland, waylandTwice, commits, commitsTwice, waylandRun);

    const double tick = figure(x11, QStringLiteral("tick.ns"));
    const double rawTick = figure(x11, QStringLiteral("tick.rawNs"));
    table.add(
            {QStringLiteral("One tick of Form7 (%1 ships) with its paints, X11; %2 px painted")
                     .arg(figure(x11, QStringLiteral("tick.ships")))
                     .arg(figure(x11, QStringLiteral("tick.pixels")), 0, 'f', 0),
             BenchTable::micros(tick),
             QStringLiteral("raw puts of the 20 ships + XSync %1").arg(BenchTable::micros(rawTick)),
             BenchTable::times(tick / rawTick),
             {},
             {}});

    std::fprintf(stderr, "bench: idle cost\n");
    const int seconds = quick ? QuickIdleSeconds : IdleSeconds;
    const Figures bareIdle
            = runChild(bare, {QStringLiteral("--idle"), QString::number(seconds)}, platform("xcb"));
    const double bareShare = figure(bareIdle, QStringLiteral("idle.cpuNs")) / (seconds * 1e9);
    for (int windows : IdleWindowCounts) {
        const QStringList counts = {QString::number(windows), QString::number(seconds)};
        const Figures idle
                = runChild(self, QStringList {QStringLiteral("--idle")} + counts, platform("xcb"));
        // What Qt alone costs to paint the same places from the same clocks, to tell the
        // game's own cost from the toolkit's: once with each window's clock started as it
        // opens, the goal's reference, and once with the clocks in step, the least Qt can do.
        const Figures floor = runChild(bare, QStringList {QStringLiteral("--floor-idle")} + counts,
                                       platform("xcb"));
        // The title window alone has no clock: only the bare window compares with it.
        const bool clocks = figure(floor, QStringLiteral("idle.ticks")) > 0;
        const Figures aligned = clocks
                ? runChild(bare, QStringList {QStringLiteral("--floor-idle-aligned")} + counts,
                           platform("xcb"))
                : Figures {};
        const double share = figure(idle, QStringLiteral("idle.cpuNs"))
                / figure(idle, QStringLiteral("idle.wallNs"));
        // The goal's reference: the same paints from clocks in step, as the game's are.
        const double floorShare = figure(aligned, QStringLiteral("idle.cpuNs"))
                / figure(aligned, QStringLiteral("idle.wallNs"));
        const double tickRate = figure(idle, QStringLiteral("idle.ticks")) / seconds;
        table.add({QStringLiteral("Idle, %1 window%2 open for %3 s (%4 ticks/s), X11")
                           .arg(windows)
                           .arg(windows > 1 ? QStringLiteral("s") : QString())
                           .arg(seconds)
                           .arg(tickRate, 0, 'f', 1),
                   QStringLiteral("%1 % of a core").arg(share * 100, 0, 'f', 3),
                   clocks ? QStringLiteral("Qt floor, clocks in step %1 %")
                                    .arg(floorShare * 100, 0, 'f', 3)
                          : QStringLiteral("bare window %1 %").arg(bareShare * 100, 0, 'f', 3),
                   clocks ? BenchTable::times(share / floorShare) : QString(),
                   clocks ? QStringLiteral("≤ 1.1× floor in step") : QString(),
                   clocks ? verdict(share / floorShare <= IdleFloorGoal) : QString()});

        const auto floorRow = [&](const Figures &run, const QString &clockText) {
            const double runShare = figure(run, QStringLiteral("idle.cpuNs"))
                    / figure(run, QStringLiteral("idle.wallNs"));
            const double runWindows = figure(run, QStringLiteral("idle.windows"));
            table.add(
                    {QStringLiteral("%1: %2 plain window%3 as large as the game's, repainting "
                                    "the same %4 ships every %5 ms (%6 ticks/s, %7 paints/s; "
                                    "the game's fields %8 paints/s), X11")
                             .arg(clockText)
                             .arg(runWindows)
                             .arg(runWindows > 1 ? QStringLiteral("s") : QString())
                             .arg(figure(run, QStringLiteral("idle.ships")))
                             .arg(TickInterval)
                             .arg(figure(run, QStringLiteral("idle.ticks")) / seconds, 0, 'f', 1)
                             .arg(figure(run, QStringLiteral("idle.paints")) / seconds, 0, 'f', 1)
                             .arg(figure(idle, QStringLiteral("idle.paints")) / seconds, 0, 'f', 1),
                     QStringLiteral("%1 % of a core").arg(runShare * 100, 0, 'f', 3),
                     QStringLiteral("game %1 %").arg(share * 100, 0, 'f', 3),
                     runShare >= MeasurableShare
                             ? QStringLiteral("game %1").arg(BenchTable::times(share / runShare))
                             : QString(),
                     {},
                     {}});
        };
        floorRow(floor, QStringLiteral("Qt floor, each window's own clock"));
        if (clocks)
            floorRow(aligned, QStringLiteral("Qt floor, the clocks in step"));
    }

    std::fprintf(stderr, "bench: start-up and memory\n");
    std::vector<double> gameStarts, bareStarts;
    std::map<QString, std::vector<double>> gameMemory, bareMemory, floorMemory;
    // Every reading of a memory run, each kept for its own median.
    const auto readMemory
            = [](std::map<QString, std::vector<double>> &readings, const Figures &run) {
                  for (const char *key : MemoryKeys)
                      readings[QLatin1String(key)].push_back(figure(run, QLatin1String(key)));
              };
    const auto start = [](const QString &program, std::vector<double> &starts) {
        starts.push_back(
                figure(runChild(program, {}, platform("xcb")), QStringLiteral("startupNs")));
    };
    // Each goes first in every other pair, so that neither always starts on the caches the
    // other has just warmed.
    for (int i = 0; i < (quick ? 1 : StartupRuns); ++i) {
        if (i % 2 == 0) {
            start(game, gameStarts);
            start(bare, bareStarts);
        } else {
            start(bare, bareStarts);
            start(game, gameStarts);
        }
    }
    for (int i = 0; i < (quick ? 1 : MemoryRuns); ++i) {
        readMemory(gameMemory, runChild(game, {QStringLiteral("--all")}, platform("xcb")));
        readMemory(bareMemory, runChild(bare, {QStringLiteral("--all")}, platform("xcb")));
        readMemory(floorMemory, runChild(bare, {QStringLiteral("--floor-all")}, platform("xcb")));
    }
    const auto megabytes = [](std::map<QString, std::vector<double>> &readings, const char *key) {
        return median(readings[QLatin1String(key)]) / 1024;
    };
    // Where a run's memory goes: the X server's shared images, and the heap with the images.
    const auto breakdown = [&megabytes](std::map<QString, std::vector<double>> &readings) {
        return QStringLiteral("%1 MB: shared %2 MB, anonymous %3 MB")
                .arg(megabytes(readings, "rssKb"), 0, 'f', 1)
                .arg(megabytes(readings, "shmemKb"), 0, 'f', 1)
                .arg(megabytes(readings, "anonKb"), 0, 'f', 1);
    };
    const double gameStart = median(gameStarts);
    const double bareStart = median(bareStarts);
    table.add({QStringLiteral("Start-up, exec to the title window's first paint, X11 (median "
                              "of %1 start%2 of each, alternated)")
                       .arg(gameStarts.size())
                       .arg(gameStarts.size() == 1 ? QString() : QStringLiteral("s")),
               startSpread(gameStarts),
               QStringLiteral("bare window with one label %1").arg(startSpread(bareStarts)),
               BenchTable::times(gameStart / bareStart), QStringLiteral("≤ 1.05×"),
               verdict(gameStart / bareStart <= StartupGoal)});
    const double gameKb = median(gameMemory[QStringLiteral("rssKb")]);
    const double bareKb = median(bareMemory[QStringLiteral("rssKb")]);
    table.add({QStringLiteral("Resident memory, all 8 windows open, X11"),
               QStringLiteral("%1 MB").arg(gameKb / 1024, 0, 'f', 1),
               QStringLiteral("bare window %1 MB").arg(bareKb / 1024, 0, 'f', 1),
               QStringLiteral("+%1 MB").arg((gameKb - bareKb) / 1024, 0, 'f', 1),
               {},
               {}});
    const double floorKb = median(floorMemory[QStringLiteral("rssKb")]);
    table.add({QStringLiteral("Resident memory, 8 plain windows of the game's sizes (Qt's own "
                              "backing stores), X11"),
               breakdown(floorMemory), QStringLiteral("game %1").arg(breakdown(gameMemory)),
               QStringLiteral("game %1%2 MB")
                       .arg(gameKb >= floorKb ? QStringLiteral("+") : QString())
                       .arg((gameKb - floorKb) / 1024, 0, 'f', 1),
               QStringLiteral("game ≤ floor + 5 MB"), verdict(gameKb - floorKb <= MemoryGoalKb)});

    std::fprintf(stderr, "bench: the rules without a window\n");
    const std::map<std::string, double> engine = EngineRuns::run(quick);
    const auto engineFigure = [&engine](const char *name) {
        const auto it = engine.find(name);
        return it == engine.end() ? Missing : it->second;
    };
    const double drift = engineFigure("DriftTick");
    table.add({QStringLiteral("DriftTick over 20 ships, no window (Google Benchmark)"),
               BenchTable::micros(drift),
               QStringLiteral("X11 tick with its paints %1").arg(BenchTable::micros(tick)),
               BenchTable::times(drift / tick),
               {},
               {}});
    const double flight = engineFigure("PracticeFlight");
    const double practiceSteps = figure(x11, QStringLiteral("flight.Form2.s1.expected"));
    const double practiceX11 = figure(x11, QStringLiteral("flight.Form2.s1.ns"));
    table.add(
            {QStringLiteral("Whole practice flight (step 1), no window (Google Benchmark)"),
             stepAndFlight(flight / practiceSteps, flight),
             QStringLiteral("X11: %1").arg(stepAndFlight(practiceX11 / practiceSteps, practiceX11)),
             BenchTable::times(flight / practiceX11),
             {},
             {}});
    if (!std::isfinite(drift) || !std::isfinite(flight))
        failed = true;

    std::printf("%s", qPrintable(table.text()));
    std::fflush(stdout);
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    bool quick = false;
    for (int i = 1; i < argc; ++i)
        quick |= std::strcmp(argv[i], "--short") == 0;
    if (argc > 1 && std::strcmp(argv[1], "--windows") == 0)
        return windowsChild(argc, argv, quick, argc > 2 && std::strcmp(argv[2], "--commits") == 0);
    if (argc > 3 && std::strcmp(argv[1], "--idle") == 0)
        return idleChild(argc, argv);
    QCoreApplication app(argc, argv);
    return drive(quick);
}

#include "engineruns.h"

#include "drifttick.h"
#include "shotflight.h"
#include "stagedisplay.h"
#include "stages.h"
#include "stagewindow.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Shows nothing: what is left is the cost of the rules themselves.
class NoDisplay : public StageDisplay
{
public:
    void spriteMoved(int, const Sprite &) override { }
    void refresh(int) override { }
    void captionChanged(int) override { }
    void intervalChanged(int) override { }
    void beep() override { }
    void message(std::string_view, std::string_view) override { }
};

void driftTick(benchmark::State &state)
{
    // Built outside the timed loop, so its construction is not measured, and whatever a tick
    // changes carries over to the next.
    StageWindow fleet(Stages::form7);
    NoDisplay display;
    fleet.setDisplay(&display);
    for (auto _ : state) {
        TickResult result = DriftTick::run(fleet);
        benchmark::DoNotOptimize(result);
    }
    state.counters["ships"] = double(fleet.drifters().size());
}

void practiceFlight(benchmark::State &state)
{
    StageWindow practice(Stages::form2);
    NoDisplay display;
    practice.setDisplay(&display);
    const int shot = practice.shot();
    const Element &designed = practice.element(shot);
    int steps = 0;
    for (auto _ : state) {
        // Placed again before each flight, inside the timed loop, so these two calls count towards
        // the flight's time.
        practice.setLeft(shot, designed.left);
        practice.setTop(shot, designed.top);
        FlightResult result = ShotFlight::run(practice, 1);
        steps = result.steps;
        benchmark::DoNotOptimize(result);
    }
    state.counters["steps"] = steps;
}

// Whether a run ended in an error. Google Benchmark 1.7 (Debian 12) flags it; 1.8 and later
// (Debian 13) tell it as a kind of skip.
template<typename Run> bool failed(const Run &run)
{
    // The test depends on the template parameter, so a Run without this member takes the other
    // branch instead of failing to compile; the empty braces there give the enum's zero value, not
    // skipped.
    if constexpr (requires { run.error_occurred; })
        return run.error_occurred;
    else
        return run.skipped != decltype(run.skipped) {};
}

// Keeps each benchmark's time per iteration instead of printing it.
class Collector : public benchmark::BenchmarkReporter
{
public:
    explicit Collector(std::map<std::string, double> &results) : results(results) { }
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!failed(run))
                // By the benchmark's own name: the full one carries its minimum time.
                results[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

private:
    std::map<std::string, double> &results;
};

} // namespace

std::map<std::string, double> EngineRuns::run(bool quick)
{
    // Set on each benchmark rather than by the command-line flag, whose value wants a unit from
    // Google Benchmark 1.8 on (Debian 13) and refuses one before (Debian 12).
    const double minSeconds = quick ? 0.01 : 0.5;
    std::string program = "engine";
    std::vector<char *> args = {program.data()};
    int argc = static_cast<int>(args.size());
    benchmark::Initialize(&argc, args.data());
    benchmark::RegisterBenchmark("DriftTick", driftTick)
            ->Unit(benchmark::kNanosecond)
            ->MinTime(minSeconds);
    benchmark::RegisterBenchmark("PracticeFlight", practiceFlight)
            ->Unit(benchmark::kNanosecond)
            ->MinTime(minSeconds);
    std::map<std::string, double> results;
    Collector collector(results);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return results;
}

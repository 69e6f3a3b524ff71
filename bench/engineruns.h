#pragma once

#include <map>
#include <string>

// The rules alone, without a window, under Google Benchmark: one tick of the twenty-ship fleet
// and a whole practice flight against a display that does nothing.
class EngineRuns
{
public:
    // Nanoseconds per iteration, by benchmark name.
    static std::map<std::string, double> run(bool quick);
};

#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console output as usual, plus each benchmark's real time (in its own unit) kept by
// name, so a benchmark can end with a summary line against its target.
class RunTimes : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    // The time of the benchmark registered under `function` (e.g. "BM_RawInsert"); 0 when
    // it did not run.
    double of(const std::string &function) const
    {
        const auto found = m_times.find(function);
        return found == m_times.end() ? 0.0 : found->second;
    }

    // Initialises the library from the command line, runs the benchmarks it selects and
    // reports them through this object.
    void runAll(int &argc, char **argv)
    {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks(this);
        benchmark::Shutdown();
    }

private:
    std::map<std::string, double> m_times;
};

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
            // With repetitions the median of them stands for the benchmark.
            if (run.run_type == Run::RT_Iteration ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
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

    // runAll() with each benchmark cut into `repetitions` runs taken in random order, so that
    // benchmarks compared with each other (the builder against raw statements) meet the same
    // phases of a machine whose speed drifts over seconds; the time kept for each is the
    // median of its runs. Flags on the command line still win.
    void runInterleaved(int &argc, char **argv, int repetitions)
    {
        std::string interleave = "--benchmark_enable_random_interleaving=true";
        std::string count = "--benchmark_repetitions=" + std::to_string(repetitions);
        std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
        std::vector<char *> arguments(argv, argv + argc);
        arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), {interleave.data(), count.data(), aggregatesOnly.data()});
        int total = int(arguments.size());
        arguments.push_back(nullptr);
        runAll(total, arguments.data());
    }

private:
    std::map<std::string, double> m_times;
};

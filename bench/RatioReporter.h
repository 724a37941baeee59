#pragma once
// CRatioReporter: the console reporter of the benchmarks, which also keeps the mean time of
// every run so that main can print the ratios at the end.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // By benchmark name, such as "Grid/5000/real_time".
    std::map<std::string, double> times;
};

#pragma once
// CRatioReporter: the console reporter of the benchmarks. It keeps every repetition's time and
// counters of every benchmark, so that main prints ratios of medians, and shows the median (and
// its spread) of each benchmark rather than each repetition.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            const std::string name = Key(run.run_name.str());
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                std::vector<double>& samples = m_Samples[name];
                samples.push_back(run.GetAdjustedRealTime());
                times[name] = Median(samples);
                for (const auto& [counter, value] : run.counters)
                    m_CounterSamples[name + "/" + counter].push_back(value.value);
                if (run.iterations < 2)
                    m_SingleIterations.insert(name);
                if (run.repetitions <= 1)
                    shown.push_back(run);
            } else if (run.run_type == Run::RT_Aggregate
                       && (run.aggregate_name == "median" || run.aggregate_name == "cv")) {
                shown.push_back(run);
            } else if (run.error_occurred) {
                shown.push_back(run);
            }
        }
        ConsoleReporter::ReportRuns(shown);
    }

    // How the ratios were taken, and a warning when a benchmark had fewer than 5 repetitions
    // or a repetition of a single iteration (so that nothing was reused between iterations).
    void PrintFairness() const
    {
        std::size_t fewest = SIZE_MAX;
        for (const auto& [name, samples] : m_Samples)
            fewest = std::min(fewest, samples.size());
        if (fewest == SIZE_MAX)
            return;
        std::printf("Ratios are of medians over at least %zu repetition(s)%s\n", fewest,
                    fewest < 5 ? " - NOT FAIR: run at least 5" : "");
        for (const std::string& name : m_SingleIterations)
            std::printf("NOT FAIR: %s ran a repetition of a single iteration\n", name.c_str());
    }

    // The median time over the repetitions, in the benchmark's unit, 0 when it did not run.
    double Time(const std::string& name) const
    {
        const auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    }

    // The median over the repetitions of a counter the benchmark set, 0 when it did not run.
    double Counter(const std::string& name, const std::string& counter) const
    {
        const auto found = m_CounterSamples.find(name + "/" + counter);
        return found == m_CounterSamples.end() ? 0.0 : Median(found->second);
    }

    // By benchmark name, such as "Grid/5000/real_time" (without the iteration count, repetitions
    // or minimum time a benchmark sets for itself): the median time over the repetitions.
    std::map<std::string, double> times;

private:
    static std::string Key(std::string name)
    {
        for (const char* part : {"/iterations:", "/repeats:", "/min_time:"}) {
            const std::size_t at = name.find(part);
            if (at != std::string::npos)
                name.erase(at, name.find('/', at + 1) - at);
        }
        return name;
    }

    static double Median(std::vector<double> samples)
    {
        std::sort(samples.begin(), samples.end());
        const std::size_t n = samples.size();
        return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> m_Samples;
    std::map<std::string, std::vector<double>> m_CounterSamples;
    std::set<std::string> m_SingleIterations;
};

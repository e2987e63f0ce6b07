#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace pindra::bench {

// Keeps the time of each run, to relate them after the console output:
// with repetitions the median, else the mean of the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = ms;
            else if (run.run_type == Run::RT_Iteration)
                times[name] = ms;
        }
    }
    double time(const std::string& name) const
    {
        const auto median = medians.find(name);
        if (median != medians.end())
            return median->second;
        const auto single = times.find(name);
        return single == times.end() ? -1 : single->second;
    }
    std::map<std::string, double> times; // milliseconds
    std::map<std::string, double> medians; // milliseconds
};

} // namespace pindra::bench

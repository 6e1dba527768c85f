#pragma once
// A console reporter that also keeps each benchmark's real time per
// iteration, so that a program can print its ratios at the end of the run;
// with repetitions, the median of them.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) {
                continue;
            }
            const std::string name = run.run_name.str();
            if (!median && medians.count(name)) {
                continue;
            }
            if (median) {
                medians.insert(name);
            }
            const double toNs = run.time_unit == benchmark::kMicrosecond   ? 1e3
                                : run.time_unit == benchmark::kMillisecond ? 1e6
                                : run.time_unit == benchmark::kSecond      ? 1e9
                                                                           : 1.0;
            ns[name] = run.GetAdjustedRealTime() * toNs;
        }
    }
    bool has(const std::string& name) const { return ns.count(name) != 0; }
    double at(const std::string& name) const { return ns.at(name); }

    std::map<std::string, double> ns; // benchmark name -> ns per iteration
    std::set<std::string> medians;
};

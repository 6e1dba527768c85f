#pragma once
// A console reporter that also keeps each benchmark's real time per
// iteration, so that a program can print its ratios at the end of the run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            const double toNs = run.time_unit == benchmark::kMicrosecond   ? 1e3
                                : run.time_unit == benchmark::kMillisecond ? 1e6
                                : run.time_unit == benchmark::kSecond      ? 1e9
                                                                           : 1.0;
            ns[run.benchmark_name()] = run.GetAdjustedRealTime() * toNs;
        }
    }
    bool has(const std::string& name) const { return ns.count(name) != 0; }
    double at(const std::string& name) const { return ns.at(name); }

    std::map<std::string, double> ns; // benchmark name -> ns per iteration
};

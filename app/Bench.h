#pragma once
// Frame timings of a --bench-frames run and the process figures beside them.
#include <optional>
#include <string>
#include <vector>

struct FrameSample {
    double frame = 0.0;      // the whole loop turn, seconds
    double simulation = 0.0; // the frame's game work (everything but drawing)
    double drawing = 0.0;    // the draw step plus the buffer swap
    int drawCalls = 0;
};

struct BenchFigures {
    int frames = 0;
    double medianFrame = 0.0, medianSimulation = 0.0, medianDrawing = 0.0;
    double slowFrame = 0.0; // 95th percentile
    double medianDrawCalls = 0.0;
    int maxDrawCalls = 0;
};

// The p-quantile (0..1) by the nearest rank; 0 for no values.
double quantile(std::vector<double> values, double p);
BenchFigures summarise(const std::vector<FrameSample>& samples);

// Seconds since this process started, from the kernel's record of its start
// (so that the dynamic loader and static constructors count too).
std::optional<double> secondsSinceProcessStart();
// A "Vm..." line of /proc/self/status in kilobytes, e.g. "VmRSS", "VmHWM".
std::optional<long> processMemoryKb(const std::string& field);

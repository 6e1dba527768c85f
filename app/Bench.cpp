/*
 * Reduces per-frame timings to medians, a 95th percentile and a peak, and reads the process's age
 * and memory from /proc. summarise splits the samples into one array per measure and calls
 * quantile on each, so the median frame and the median drawing time may come from different
 * frames. The two /proc readers stand apart from this and return nothing when they can't find
 * their entry.
 */
#include "app/Bench.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

double quantile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    // For 10 values, p = 0.5 gives rank 5, index 4: the lower of the two middle values, never an
    // average.
    const std::size_t rank = static_cast<std::size_t>(
        std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(values.size())));
    // p = 0 gives rank 0, and the unsigned subtraction would wrap.
    const std::size_t index = rank == 0 ? 0 : rank - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
    return values[index];
}

BenchFigures summarise(const std::vector<FrameSample>& samples) {
    BenchFigures f;
    f.frames = static_cast<int>(samples.size());
    std::vector<double> frame, simulation, drawing, calls;
    for (const FrameSample& s : samples) {
        frame.push_back(s.frame);
        simulation.push_back(s.simulation);
        drawing.push_back(s.drawing);
        calls.push_back(s.drawCalls);
        f.maxDrawCalls = std::max(f.maxDrawCalls, s.drawCalls);
    }
    f.medianFrame = quantile(frame, 0.5);
    f.medianSimulation = quantile(simulation, 0.5);
    f.medianDrawing = quantile(drawing, 0.5);
    f.slowFrame = quantile(frame, 0.95);
    f.medianDrawCalls = quantile(calls, 0.5);
    return f;
}

std::optional<double> secondsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    // The command name (field 2) may hold blanks; the fields after it don't.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // Skips the parenthesis and the blank after it, so the first word read is field 3.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // Field 3 is the state; the start time is field 22.
    for (int i = 3; i < 22 && (fields >> field); ++i) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) {
        return std::nullopt;
    }
    timespec now{};
    // The start time counts ticks since boot with suspended time included, as this clock does. At
    // 100 ticks a second, 12345 ticks are 123.45 s.
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
}

std::optional<long> processMemoryKb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        // The colon keeps a name from matching a longer one that begins with it.
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return std::nullopt;
}

#pragma once
// The debug log. Lines go to the installed sink (stderr by default); tests
// install a MemoryLogSink and read the lines back.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view line) = 0;
};

// Keeps every line; for tests.
class MemoryLogSink : public LogSink {
public:
    void write(LogLevel level, std::string_view line) override;
    bool contains(std::string_view fragment) const;
    int count(std::string_view fragment) const;
    void clear() { lines.clear(); }

    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;
};

// Writes "[level] line" to stderr; Info lines only when verbose.
class StderrLogSink : public LogSink {
public:
    explicit StderrLogSink(bool verbose = false) : m_verbose(verbose) {}
    void write(LogLevel level, std::string_view line) override;

private:
    bool m_verbose;
};

// Installs a sink for the lifetime of the guard and restores the previous one.
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink& sink);
    ~ScopedLogSink();
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink* m_previous;
};

void setLogSink(LogSink* sink); // nullptr restores the default stderr sink
LogSink& logSink();

// A line longer than kLogLineCap bytes (a warning quoting a huge stored
// value) keeps its first kLogLineHead and last kLogLineTail bytes and says how
// much was left out; the sink never sees more.
inline constexpr std::size_t kLogLineCap = 600;
inline constexpr std::size_t kLogLineHead = 400;
inline constexpr std::size_t kLogLineTail = 120;
std::string capLogLine(std::string_view line);

void log(std::string_view line);
void logWarning(std::string_view line);
void logError(std::string_view line);

} // namespace engine

/*
 * Passes each log line to one process-wide sink, held as a raw pointer that is null until a sink
 * is installed; null means the built-in stderr sink, which drops Info lines because it is not
 * verbose. The three log functions cap an overlong line before the sink sees it, while a sink
 * called directly gets its line whole. Installed sinks are not owned, so each must outlive its
 * time as the installed one.
 */
#include "engine/log.h"

#include <cstdio>
#include <string>

namespace engine {

namespace {
StderrLogSink g_defaultSink;
LogSink* g_sink = nullptr;

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

void MemoryLogSink::write(LogLevel level, std::string_view line) {
    lines.push_back({level, std::string(line)});
}

bool MemoryLogSink::contains(std::string_view fragment) const {
    return count(fragment) > 0;
}

// Counts lines, not occurrences: a line that holds the fragment twice adds one.
int MemoryLogSink::count(std::string_view fragment) const {
    int n = 0;
    for (const Line& l : lines) {
        if (l.text.find(fragment) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void StderrLogSink::write(LogLevel level, std::string_view line) {
    if (level == LogLevel::Info && !m_verbose) {
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(line.size()),
                 line.data());
}

// Nested guards must end in reverse order, since each puts back the pointer it found, null
// included.
ScopedLogSink::ScopedLogSink(LogSink& sink) : m_previous(g_sink) {
    g_sink = &sink;
}
ScopedLogSink::~ScopedLogSink() {
    g_sink = m_previous;
}

void setLogSink(LogSink* sink) {
    g_sink = sink;
}
LogSink& logSink() {
    return g_sink ? *g_sink : g_defaultSink;
}

std::string capLogLine(std::string_view line) {
    if (line.size() <= kLogLineCap) {
        return std::string(line);
    }
    // Cut on UTF-8 character starts, so the line stays valid text.
    auto start = [&](std::size_t i) {
        while (i > 0 && i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) {
            --i;
        }
        return i;
    };
    // For 1000 bytes of ASCII the cuts fall at 400 and 880, and the marker reads "480 of 1000
    // bytes left out".
    const std::size_t headEnd = start(kLogLineHead);
    const std::size_t tailStart = start(line.size() - kLogLineTail);
    std::string out(line.substr(0, headEnd));
    out += " [... ";
    out += std::to_string(tailStart - headEnd);
    out += " of ";
    out += std::to_string(line.size());
    out += " bytes left out ...] ";
    out += line.substr(tailStart);
    return out;
}

namespace {
void writeCapped(LogLevel level, std::string_view line) {
    if (line.size() <= kLogLineCap) {
        logSink().write(level, line);
    } else {
        logSink().write(level, capLogLine(line));
    }
}
} // namespace

void log(std::string_view line) {
    writeCapped(LogLevel::Info, line);
}
void logWarning(std::string_view line) {
    writeCapped(LogLevel::Warning, line);
}
void logError(std::string_view line) {
    writeCapped(LogLevel::Error, line);
}

} // namespace engine

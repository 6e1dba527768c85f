#pragma once
// Shared by the fuzz targets: a log that drops every line (the targets log
// on every bad input), and splitting the input into parts.
#include "engine/log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

class DropLog : public engine::LogSink {
public:
    void write(engine::LogLevel, std::string_view) override {}
};

// Installed for the whole run.
inline void quietLog() {
    static DropLog sink;
    static engine::ScopedLogSink guard(sink);
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::vector<std::string_view> split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == separator) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// A property that must hold for every input: a crash libFuzzer keeps.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace fuzz

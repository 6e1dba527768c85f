#pragma once
// The command line of the formicary executable.
#include <cstdint>
#include <optional>
#include <string>

struct Options {
    bool headless = false;
    std::optional<long long> frames; // stop after this many frames
    std::optional<std::string> saveDir;
    std::optional<std::string> culture;
    std::optional<std::string> dataDir;
    std::uint64_t seed = 1;
    std::optional<double> fixedDt;     // seconds per frame
    std::optional<std::string> replay; // input script to play
    std::optional<std::string> record; // where to write this session's input
    // Testing: seconds added to the wall clock the game reads (may be negative).
    std::optional<long long> clockOffset;
    bool verbose = false;
    bool help = false;
    // The development run: debugging tools show (the runtime setting "dev").
    bool dev = false;
    // The window's options.
    std::optional<std::string> screenshot; // PNG of the last frame
    std::optional<long long> benchFrames;  // run this many frames and print timings
};

struct ParseResult {
    std::optional<Options> options; // empty: error says why
    std::string error;
};

ParseResult parseCommandLine(int argc, const char* const* argv);
std::string usageText();

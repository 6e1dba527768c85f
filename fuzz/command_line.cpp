// The command line: the input's NUL-separated parts are the arguments.
#include "app/CommandLine.h"
#include "fuzz_support.h"

#include <cmath>

// Input "a\0b" gives three arguments, "formicary", "a" and "b"; empty input still adds one empty
// argument after the program name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"formicary"};
    for (std::string_view part : fuzz::split(fuzz::text(data, size), '\0')) {
        args.emplace_back(part);
    }
    // Pointers are taken only once args is full, since growing the vector could move its strings.
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    argv.push_back(nullptr);
    const ParseResult result = parseCommandLine(static_cast<int>(args.size()), argv.data());
    FUZZ_CHECK(result.options.has_value() != !result.error.empty());
    if (result.options && result.options->fixedDt) {
        FUZZ_CHECK(std::isfinite(*result.options->fixedDt) && *result.options->fixedDt > 0.0);
    }
    return 0;
}

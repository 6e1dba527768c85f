/*
 * Turns argv into Options, or into a message about the first word that can't be accepted.
 * parseCommandLine walks the words from left to right, and an option with a value takes the next
 * word through the value lambda, which moves the index past it. Numbers go through parseNumber,
 * and needs builds the message when one is missing or out of range. Conflicts between options are
 * tested after the loop, so their order on the command line makes no difference. No file or folder
 * is touched here; paths are only stored.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// The whole word, nothing before or after it, within the type's range.
template <class T> bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars stops at the first character it can't use, so "10x" parses as 10 but leaves ptr
    // at the x and is refused. Empty text, a leading blank or a plus sign fails through ec.
    return ec == std::errc() && ptr == end;
}

// "--frames needs ..., not 'x'": the value as typed, cut short if long.
std::string needs(std::string_view option, std::string_view what, const char* given) {
    std::string e = std::string(option) + " needs " + std::string(what);
    // given is null when the option was the last word; the message then ends after what is needed.
    // An empty value is still quoted, as ''.
    if (given) {
        std::string_view v = given;
        constexpr std::size_t kShown = 40;
        e += ", not '" + std::string(v.substr(0, kShown)) + (v.size() > kShown ? "...'" : "'");
    }
    return e;
}

} // namespace

// The limits and defaults in this text are typed by hand. A change to the seed in Options or to a
// range in parseCommandLine has to be repeated here.
std::string usageText() {
    return "usage: formicary [options]\n"
           "  --headless        run without a window\n"
           "  --frames N        stop after N frames\n"
           "  --save-dir DIR    keep the save in DIR (default $XDG_DATA_HOME/formicary,\n"
           "                    else ~/.local/share/formicary)\n"
           "  --culture NAME    number and date text of this culture, e.g. de-DE\n"
           "                    (default from LC_ALL, LC_NUMERIC or LANG, else en-US)\n"
           "  --seed N          seed of the random source (default 1)\n"
           "  --fixed-dt S      every frame lasts S seconds, 0.0001 to 1 (headless\n"
           "                    default 1/60)\n"
           "  --replay FILE     play the input recorded in FILE (docs/replay.md); without\n"
           "                    --frames a headless run ends after its last event\n"
           "  --record FILE     write this session's input to FILE\n"
           "  --clock-offset S  testing: the game's wall clock runs S seconds ahead\n"
           "                    (behind when negative), e.g. to see timed waits end\n"
           "  --data-dir DIR    the game's content (default: the installed data beside\n"
           "                    the executable, else the data/ it was built with)\n"
           "  --screenshot FILE write a PNG of the last frame to FILE\n"
           "  --bench-frames N  run N frames without vsync and print frame timings\n"
           "  --dev             the development run: the admin panel's button, rewarded\n"
           "                    videos granted at once, and lines over the world (the\n"
           "                    navigation mesh, the agents' paths, the enemies' view)\n"
           "  --verbose         print the debug log\n"
           "  --help            this text\n";
}

// On failure options is empty and error is set; on success it is the other way round. A repeated
// option keeps its last value. --help is only recorded, so a bad word after it still makes the
// whole parse fail.
ParseResult parseCommandLine(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const char* got = nullptr; // the option's value as typed; none when missing
        // Takes the next word whatever it looks like: in "--save-dir --dev" the folder is "--dev"
        // and the dev flag stays off. When no word is left it returns false and got stays null,
        // which needs relies on.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                return false;
            }
            got = argv[++i];
            out = got;
            return true;
        };
        std::string_view v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--dev") {
            o.dev = true;
        } else if (arg == "--frames") {
            long long n = 0;
            // The order of the tests matters: v is filled only if value succeeds, and n only if
            // parseNumber does. 0 is accepted, and a stored 0 differs from an absent option.
            if (!value(v) || !parseNumber(v, n) || n < 0) {
                return {std::nullopt, needs(arg, "a whole number of frames, 0 or more", got)};
            }
            o.frames = n;
        } else if (arg == "--save-dir") {
            if (!value(v) || v.empty()) {
                return {std::nullopt, "--save-dir needs a folder"};
            }
            o.saveDir = std::string(v);
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) {
                return {std::nullopt, "--data-dir needs a folder"};
            }
            o.dataDir = std::string(v);
        } else if (arg == "--replay" || arg == "--record") {
            if (!value(v) || v.empty()) {
                return {std::nullopt, std::string(arg) + " needs a file"};
            }
            (arg == "--replay" ? o.replay : o.record) = std::string(v);
        } else if (arg == "--culture") {
            if (!value(v) || v.empty()) {
                return {std::nullopt, "--culture needs a name such as en-US"};
            }
            o.culture = std::string(v);
        } else if (arg == "--seed") {
            std::uint64_t n = 0;
            // With an unsigned type from_chars takes no minus sign, so "-1" is refused instead of
            // wrapping to the largest seed.
            if (!value(v) || !parseNumber(v, n)) {
                return {std::nullopt,
                        needs(arg, "a whole number from 0 to 18446744073709551615", got)};
            }
            o.seed = n;
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) {
                return {std::nullopt, "--screenshot needs a file"};
            }
            o.screenshot = std::string(v);
        } else if (arg == "--bench-frames") {
            // Every frame's timings are kept until the end: a million is hours.
            constexpr long long kMaxBenchFrames = 1000000;
            long long n = 0;
            // Unlike --frames this refuses 0, so benchFrames holds at least 1 whenever it is set.
            if (!value(v) || !parseNumber(v, n) || n < 1 || n > kMaxBenchFrames) {
                return {std::nullopt,
                        needs(arg, "a whole number of frames from 1 to 1000000", got)};
            }
            o.benchFrames = n;
        } else if (arg == "--clock-offset") {
            // A century either way keeps every date the game writes readable.
            constexpr long long kLimit = 100LL * 36525 * 864; // 100 years of seconds
            // 36525 * 864 is 365.25 * 86400 without the fraction, which makes kLimit 3155760000.
            // That is more than 32 bits hold, so the product starts from a long long.
            long long n = 0;
            if (!value(v) || !parseNumber(v, n) || n < -kLimit || n > kLimit) {
                return {std::nullopt,
                        needs(arg, "whole seconds, at most 100 years either way", got)};
            }
            o.clockOffset = n;
        } else if (arg == "--fixed-dt") {
            // Shorter frames than a tenth of a millisecond round away in the
            // game's float clock, and it stands still.
            constexpr double kMinDt = 1e-4, kMaxDt = 1.0;
            double s = 0;
            // from_chars also reads "nan", which compares false with both bounds and would pass
            // without isfinite. A fraction such as "1/60" fails, because parsing stops at the
            // slash.
            if (!value(v) || !parseNumber(v, s) || !std::isfinite(s) || s < kMinDt || s > kMaxDt) {
                return {std::nullopt, needs(arg, "seconds per frame from 0.0001 to 1", got)};
            }
            o.fixedDt = s;
        } else {
            // A bare word that no option took as its value ends here too; there are no positional
            // arguments.
            return {std::nullopt, "unknown option " + std::string(arg)};
        }
    }
    // Both members are tested for presence, not value. If both were given, the message names
    // --screenshot.
    if (o.headless && (o.screenshot || o.benchFrames)) {
        return {std::nullopt, std::string(o.screenshot ? "--screenshot" : "--bench-frames") +
                                  " needs the window; drop --headless"};
    }
    return {o, {}};
}

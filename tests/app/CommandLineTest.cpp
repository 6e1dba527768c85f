// The numeric options: a value that is not all a number, not finite or out of
// its range is refused with a message that names the option and the value.
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs the command line parser over the numeric options and checks both what it accepts and how it
// words a refusal. One test walks a table of single options, looking at acceptance and, for
// refused rows, at the error text. The other passes several options at once and compares the
// stored values, then checks that a very long bad value does not make a long message.
ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "formicary");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineNumbers, EachNumericOptionTakesOnlyASaneWholeValue) {
    // Many rows sit on either side of a limit: 0.0001 passes and 0.00009 fails, 1000000 passes and
    // 1000001 fails. The largest signed 64-bit number is accepted for --frames and the largest
    // unsigned one for --seed, with one more refused in each case. Exponents are fine for
    // --fixed-dt, yet 1e3 is refused as a frame count.
    const struct {
        const char* option;
        const char* value; // nullptr: the option is last, with no value
        bool ok;
    } cases[] = {
        {"--fixed-dt", "0.02", true},
        {"--fixed-dt", "1", true},
        {"--fixed-dt", "0.0001", true},
        {"--fixed-dt", "1e-4", true},
        {"--fixed-dt", "1e-300", false}, // a frame that rounds to no time at all
        {"--fixed-dt", "0.00009", false},
        {"--fixed-dt", "1.0001", false},
        {"--fixed-dt", "-0.02", false},
        {"--fixed-dt", "inf", false},
        {"--fixed-dt", "nan", false},
        {"--fixed-dt", "1e400", false},
        {"--fixed-dt", "0.02s", false},
        {"--fixed-dt", " 0.02", false},
        {"--fixed-dt", "0x1p-6", false},
        {"--fixed-dt", "", false},
        {"--fixed-dt", nullptr, false},
        {"--frames", "0", true},
        {"--frames", "9223372036854775807", true},
        {"--frames", "9223372036854775808", false},
        {"--frames", "-1", false},
        {"--frames", "1e3", false},
        {"--frames", "+5", false},
        {"--frames", "5 ", false},
        {"--frames", nullptr, false},
        {"--seed", "0", true},
        {"--seed", "18446744073709551615", true},
        {"--seed", "18446744073709551616", false},
        {"--seed", "-1", false},
        {"--seed", "0x10", false},
        {"--seed", "4.2", false},
        {"--bench-frames", "1", true},
        {"--bench-frames", "1000000", true},
        {"--bench-frames", "1000001", false}, // each frame's timings are kept
        {"--bench-frames", "9223372036854775807", false},
        {"--bench-frames", "0", false},
        {"--bench-frames", "nan", false},
        {"--clock-offset", "-60", true},
        {"--clock-offset", "60.5", false},
        {"--clock-offset", "1e9", false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args{c.option};
        // An empty string is still pushed as an argument; a null pointer leaves the option last on
        // the line.
        if (c.value) {
            args.push_back(c.value);
        }
        const ParseResult r = parse(args);
        SCOPED_TRACE(std::string(c.option) + " '" + (c.value ? c.value : "(none)") + "'");
        ASSERT_EQ(r.options.has_value(), c.ok) << r.error;
        if (c.ok) {
            continue;
        }
        // A reverse search from position 0 can match only at the very start, so the message has to
        // begin with the option's name.
        EXPECT_EQ(r.error.rfind(c.option, 0), 0u) << r.error;
        // With no value given there is nothing to quote, so those rows check the name alone.
        if (c.value) {
            EXPECT_NE(r.error.find("not '" + std::string(c.value) + "'"), std::string::npos)
                << r.error;
        }
    }
}

TEST(CommandLineNumbers, AcceptedValuesAreTakenAsWritten) {
    // The seed is the largest unsigned 64-bit number, so passing through a signed integer or a
    // double on the way would show up as a different value.
    const ParseResult r = parse({"--fixed-dt", "0.0005", "--frames", "4003", "--seed",
                                 "18446744073709551615", "--bench-frames", "1000000"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_DOUBLE_EQ(*r.options->fixedDt, 0.0005);
    EXPECT_EQ(r.options->frames, 4003);
    EXPECT_EQ(r.options->seed, 18446744073709551615ull);
    EXPECT_EQ(r.options->benchFrames, 1000000);

    // A pasted value of any length is shown short.
    const std::string junk(500, '7');
    // The trailing x makes this 501-character value invalid for its form, not just for its size.
    // The message must stay under 120 characters, so it cannot quote the value whole.
    const ParseResult bad = parse({"--frames", (junk + "x").c_str()});
    ASSERT_FALSE(bad.options);
    EXPECT_LT(bad.error.size(), 120u) << bad.error;
}

} // namespace

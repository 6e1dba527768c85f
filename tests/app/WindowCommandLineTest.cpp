// The window's options on the command line.
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Takes the list by value so that it can put a program name at index 0, where main's argv has it;
// each case then lists just its own arguments.
ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "formicary");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(WindowCommandLine, AcceptsTheWindowsOptionsAndRejectsWhatCannotWork) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--screenshot", "shot.png"}, true},
        {{"--screenshot"}, false},
        {{"--screenshot", ""}, false},
        {{"--bench-frames", "600"}, true},
        {{"--bench-frames", "0"}, false},
        {{"--bench-frames", "ten"}, false},
        {{"--dev"}, true},
        {{"--headless", "--screenshot", "shot.png"}, false}, // nothing is drawn headless
        {{"--headless", "--bench-frames", "10"}, false},
        {{"--headless", "--replay", "walk.replay", "--record", "again.replay"}, true},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.args);
        // args.back() needs a non-empty list, so each case must carry at least one argument; the
        // last one names the failing case in the message.
        EXPECT_EQ(r.options.has_value(), c.ok) << c.args.back() << ": " << r.error;
        // With the check above, this holds that a result has either options or an error text, not
        // both and not neither.
        EXPECT_EQ(r.error.empty(), c.ok) << c.args.back();
    }

    const ParseResult r = parse({"--screenshot", "a.png", "--bench-frames", "30", "--replay",
                                 "walk.replay", "--record", "copy.replay"});
    // Stops the test here if parsing failed, since the lines below read through the optional.
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->screenshot, "a.png");
    EXPECT_EQ(r.options->benchFrames, 30);
    EXPECT_EQ(r.options->replay, "walk.replay");
    EXPECT_EQ(r.options->record, "copy.replay");
    EXPECT_FALSE(r.options->headless);

    for (const char* option : {"--screenshot", "--bench-frames", "--replay", "--record", "--dev"}) {
        EXPECT_NE(usageText().find(option), std::string::npos) << option;
    }
}

} // namespace

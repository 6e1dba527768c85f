// The testing option that sets the game's wall clock ahead or behind.
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "engine/clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/text/text.h"
#include "rewards/TimerSystem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the clock offset at three levels: the command line parser, the shifted clock by itself,
// and a whole game session opened with the option set. The parser and clock tests need no session
// and work on fixed values. The session tests go through a fixture that opens a headless game on a
// temporary save directory, runs it into its first real scene, then compares the game's clock with
// the machine's.
constexpr long long kDay = 86400;

ParseResult parse(std::vector<const char*> args) {
    // The program name fills slot 0, as in a real argv, so a row of two strings reaches the parser
    // with a count of 3. The vector is taken by value, so the insert leaves the caller's table row
    // unchanged.
    args.insert(args.begin(), "formicary");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(ClockOffsetOption, TakesWholeSecondsOfEitherSignUpToACentury) {
    const struct {
        std::vector<const char*> args;
        std::optional<long long> offset; // nullopt: rejected
    } cases[] = {
        {{"--clock-offset", "3600"}, 3600},
        {{"--clock-offset", "-86400"}, -86400},
        {{"--clock-offset", "0"}, 0},
        {{"--clock-offset", "3155760000"}, 3155760000LL},
        {{"--clock-offset", "-3155760000"}, -3155760000LL},
        {{"--clock-offset", "3155760001"}, std::nullopt},
        {{"--clock-offset", "-99999999999999999999"}, std::nullopt},
        {{"--clock-offset", "1.5"}, std::nullopt},
        {{"--clock-offset", "1h"}, std::nullopt},
        {{"--clock-offset", ""}, std::nullopt},
        {{"--clock-offset"}, std::nullopt},
        {{"--headless", "--clock-offset", "-60", "--frames", "5"}, -60},
    };
    for (const auto& c : cases) {
        const ParseResult r = parse(c.args);
        SCOPED_TRACE(c.args.size() > 1 ? c.args[c.args.size() - 1] : "no value");
        ASSERT_EQ(r.options.has_value(), c.offset.has_value()) << r.error;
        if (r.options) {
            // Both sides are optionals, so an offset of "0" must come back as a set value of 0,
            // not as unset.
            EXPECT_EQ(r.options->clockOffset, c.offset);
        } else {
            EXPECT_NE(r.error.find("--clock-offset"), std::string::npos) << r.error;
        }
    }
    EXPECT_FALSE(parse({"--headless"}).options->clockOffset) << "no shift unless asked";
    EXPECT_NE(usageText().find("--clock-offset S"), std::string::npos);
}

// Starts an hour before a leap day, so 3600 seconds ahead lands on 29 February 00:00:00, while 90
// seconds behind gives 22:58:30. Advancing the base after both clocks are built shows that they
// read it at each call and keep no copy of its time.
TEST(ShiftedClock, FollowsItsBaseByTheOffset) {
    engine::ManualClock base({2024, 2, 28, 23, 0, 0});
    const engine::ShiftedClock ahead(3600, &base);
    const engine::ShiftedClock behind(-90, &base);
    EXPECT_EQ(ahead.now(), (engine::LocalDateTime{2024, 2, 29, 0, 0, 0}));
    EXPECT_EQ(behind.now(), (engine::LocalDateTime{2024, 2, 28, 22, 58, 30}));
    base.advance(kDay);
    EXPECT_EQ(ahead.now(), (engine::LocalDateTime{2024, 3, 1, 0, 0, 0}));
    EXPECT_EQ(behind.now(), (engine::LocalDateTime{2024, 2, 29, 22, 58, 30}));
}

class ClockOffsetSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes that run at the same time out of each other's
        // saves.
        dir = fs::temp_directory_path() /
              ("formicary-clock-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The session goes before the directory that holds its saves.
        session.reset();
        fs::remove_all(dir);
    }

    // The ASSERT here returns from this helper alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void open(std::optional<long long> offset) {
        Options o;
        o.headless = true;
        o.culture = "en-US";
        o.clockOffset = offset;
        o.saveDir = (dir / "save").string();
        std::ostringstream err;
        int code = 0;
        session = GameSession::open(o, err, code);
        ASSERT_TRUE(session) << err.str();
        session->boot();
        session->frame(0.02f); // the boot scene loads scene 1 after its first frame
        session->frame(0.02f);
    }

    // Seconds from the machine's clock to the game's, read together.
    static long long shift() {
        // The two clocks are read one after the other, so a second may tick over in between;
        // callers allow 2 seconds of slack.
        return engine::clock().now().toSeconds() - engine::SystemClock().now().toSeconds();
    }

    fs::path dir;
    std::unique_ptr<GameSession> session;
};

TEST_F(ClockOffsetSession, TheGameReadsTheShiftedClockAndItsWaitsEndSooner) {
    for (const long long offset : {3 * kDay, -2 * 3600LL}) {
        SCOPED_TRACE(offset);
        ASSERT_NO_FATAL_FAILURE(open(offset));
        EXPECT_NEAR(static_cast<double>(shift()), static_cast<double>(offset), 2.0);

        // The shipped scene's timer service answers by the game's clock.
        ASSERT_TRUE(TimerSystem::instance);
        EXPECT_EQ(TimerSystem::instance->gameObject().name(), "Managers");
        const auto realIn = [](long long seconds) {
            // Built from the machine's clock, not the game's, so the offset alone decides whether
            // the moment has passed for the game.
            return engine::text::formatDateTime(engine::SystemClock().now().addSeconds(seconds));
        };
        // A moment one real day away has passed at +259200 seconds, but not at -7200.
        EXPECT_EQ(TimerSystem::instance->CheckExitTimer(realIn(kDay)), offset > kDay);
        // An hour ago is still an hour ahead for a game running two hours behind, so -7200 gives
        // false.
        EXPECT_EQ(TimerSystem::instance->CheckExitTimer(realIn(-3600)), offset > -3600);
        // Without this, the next open would build its session while the old one still lived, since
        // the assignment destroys the old one last.
        session.reset();
    }

    // Opened after two shifted sessions, so an offset left over from them would show here.
    ASSERT_NO_FATAL_FAILURE(open(std::nullopt));
    EXPECT_NEAR(static_cast<double>(shift()), 0.0, 2.0);
}

} // namespace

// Waits on the wall clock, read from end-time texts against the fixture's
// stopped clock.
#include "rewards/TimerSystem.h"
#include "engine/scene/game_object.h"
#include "engine/text/text.h"
#include "support/GameFixture.h"
#include "support/ScopedCulture.h"

#include <climits>
#include <string>

namespace {

constexpr std::int64_t kHour = 3600;

class TimerSystemTest : public GameFixture {
protected:
    void SetUp() override {
        clock.set(kNow);
        timers = scene.createObject("Managers")->addComponent<TimerSystem>();
        ASSERT_EQ(TimerSystem::instance.get(), timers);
    }

    // The end-time text of now + seconds, in the current culture.
    std::string endIn(std::int64_t seconds) const {
        return engine::text::formatDateTime(kNow.addSeconds(seconds));
    }

    static constexpr engine::LocalDateTime kNow{2025, 12, 18, 15, 4, 5};
    ScopedCulture culture{"en-US"};
    TimerSystem* timers = nullptr;
};

TEST_F(TimerSystemTest, AWaitIsOverOnlyOnceItsEndSecondHasPassed) {
    EXPECT_TRUE(timers->CheckExitTimer(""));
    EXPECT_TRUE(log.lines.empty()) << "the empty text is never parsed";

    const struct {
        std::int64_t endIn;
        bool over;
    } cases[] = {
        {90, false},
        {1, false},
        {0, false}, // at the very second of the end the wait still runs
        {-1, true}, // the clock reads whole seconds: the first reading past the end
        {-3 * kHour, true},
        {-400 * 24 * kHour, true},
        {30 * 24 * kHour, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endIn);
        EXPECT_EQ(timers->CheckExitTimer(endIn(c.endIn)), c.over);
    }

    // The clock alone ends a wait.
    const std::string end = endIn(90);
    clock.advance(90);
    EXPECT_FALSE(timers->CheckExitTimer(end));
    clock.advance(1);
    EXPECT_TRUE(timers->CheckExitTimer(end));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TimerSystemTest, TimeLeftHasSignedComponentsAndItsTextLeavesOutTheDays) {
    const struct {
        std::int64_t left;
        std::int64_t days;
        int hours, minutes, seconds;
        const char* text;
    } cases[] = {
        {90, 0, 0, 1, 30, "00:01:30"},
        {26 * kHour + 5 * 60, 1, 2, 5, 0, "02:05:00"},
        {10 * kHour + 3 * 60 + 7, 0, 10, 3, 7, "10:03:07"},
        {0, 0, 0, 0, 0, "00:00:00"},
        {9, 0, 0, 0, 9, "00:00:09"},
        {10, 0, 0, 0, 10, "00:00:10"},
        {4 * 60 + 59, 0, 0, 4, 59, "00:04:59"},
        {23 * kHour + 59 * 60 + 59, 0, 23, 59, 59, "23:59:59"},
        {3 * 24 * kHour, 3, 0, 0, 0, "00:00:00"},
        // Past ends: every part negative, and each still gets its "0".
        {-90, 0, 0, -1, -30, "00:0-1:0-30"},
        {-(25 * kHour + 1), -1, -1, 0, -1, "0-1:00:0-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TimeSpan left = timers->CheckTimeLeft(endIn(c.left));
        EXPECT_EQ(left.totalSeconds, c.left);
        EXPECT_EQ(left.days(), c.days);
        EXPECT_EQ(left.hours(), c.hours);
        EXPECT_EQ(left.minutes(), c.minutes);
        EXPECT_EQ(left.seconds(), c.seconds);
        EXPECT_EQ(timers->CheckTimeLeftString(endIn(c.left)), c.text);
    }
}

TEST_F(TimerSystemTest, AddTimeMovesTheEndAndLogsTheNewText) {
    const struct {
        std::int64_t endIn;
        int day, hour, min, sec;
        std::int64_t movedEndIn;
    } cases[] = {
        {20 * 60, 0, 0, -30, 0, -10 * 60}, // a box shortened past its end
        {4 * kHour, 0, -10, 0, 0, -6 * kHour},
        {4 * kHour, 0, 0, -30, 0, 3 * kHour + 30 * 60},
        {0, 1, 0, 0, 0, 24 * kHour},
        {0, 20, 0, 0, 0, 20 * 24 * kHour}, // over the turn of the year
        {60, 0, 0, 0, -61, -1},
        {0, 1, -23, -59, -59, 1},
        {0, -1, 24, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movedEndIn);
        log.clear();
        const std::string moved = timers->AddTime(endIn(c.endIn), c.day, c.hour, c.min, c.sec);
        EXPECT_EQ(moved, endIn(c.movedEndIn));
        EXPECT_EQ(timers->CheckExitTimer(moved), c.movedEndIn < 0);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].text, moved);
    }

    // However far it is moved, the end stays a date that reads back.
    const std::string early = timers->AddTime(endIn(0), INT_MIN, INT_MIN, INT_MIN, INT_MIN);
    EXPECT_EQ(engine::text::parseDateTime(early), (engine::LocalDateTime{1, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(timers->CheckExitTimer(early));
    const std::string late = timers->AddTime(endIn(0), INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_EQ(engine::text::parseDateTime(late), (engine::LocalDateTime{9999, 12, 31, 23, 59, 59}));
    EXPECT_FALSE(timers->CheckExitTimer(late));
}

TEST_F(TimerSystemTest, EndTimesAreTheCulturesGeneralDateAndTime) {
    const struct {
        const char* culture;
        const char* in90s; // now + 90 s as that culture writes it
    } cases[] = {
        {"en-US", "12/18/2025 3:05:35\u202fPM"},
        {"de-DE", "18.12.2025 15:05:35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.culture);
        ScopedCulture::set(c.culture);
        EXPECT_FALSE(timers->CheckExitTimer(c.in90s));
        EXPECT_EQ(timers->CheckTimeLeftString(c.in90s), "00:01:30");
        EXPECT_EQ(timers->AddTime(c.in90s, 0, 0, 0, 0), c.in90s);
    }
    EXPECT_EQ(log.count("does not read"), 0);

    // A text is read in the culture of the moment, not the one it was
    // first read in.
    ScopedCulture::set("en-US");
    EXPECT_FALSE(timers->CheckExitTimer(cases[0].in90s));
    ScopedCulture::set("de-DE");
    EXPECT_TRUE(timers->CheckExitTimer(cases[0].in90s));
    ScopedCulture::set("en-US");
    EXPECT_FALSE(timers->CheckExitTimer(cases[0].in90s));
}

TEST_F(TimerSystemTest, AnEndThatDoesNotReadIsOverAndReportedOnce) {
    const struct {
        const char* culture;
        const char* end;
    } cases[] = {
        {"de-DE", "12/18/2025 3:05:35\u202fPM"}, // written before the language changed
        {"en-US", "18.12.2025 15:05:35"},        {"en-US", "12/18/2025"}, {"en-US", "soon"},
        {"de-DE", "31.02.2025 10:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        ScopedCulture::set(c.culture);
        log.clear();
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_TRUE(timers->CheckExitTimer(c.end));
            EXPECT_LT(timers->CheckTimeLeft(c.end).totalSeconds, 0);
        }
        EXPECT_EQ(log.count("does not read"), 1);
        EXPECT_TRUE(log.contains(c.end));
        EXPECT_TRUE(log.contains(engine::text::culture()));

        // Shortening it gives a text of the present culture that is still over.
        const std::string moved = timers->AddTime(c.end, 0, 0, -30, 0);
        EXPECT_TRUE(engine::text::parseDateTime(moved).has_value()) << moved;
        EXPECT_TRUE(timers->CheckExitTimer(moved));
    }
}

} // namespace

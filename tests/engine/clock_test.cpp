/*
 * Checks that LocalDateTime converts to seconds and back without loss, and that isValid refuses
 * dates and times the calendar does not have.
 */
#include "engine/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalDateTime, SecondsRoundTripAcrossMonthAndLeapBoundaries) {
    const engine::LocalDateTime cases[] = {
        {1970, 1, 1, 0, 0, 0}, {2024, 2, 29, 23, 59, 59}, {2025, 12, 31, 23, 59, 59},
        {2000, 3, 1, 0, 0, 0}, {1969, 12, 31, 12, 0, 0},
    };
    for (const auto& t : cases) {
        // The 1969 case lies before the Unix epoch, where a count from it is negative and has to
        // be rounded down, not towards zero.
        EXPECT_EQ(engine::LocalDateTime::fromSeconds(t.toSeconds()), t);
    }
    EXPECT_EQ((engine::LocalDateTime{2025, 12, 31, 23, 59, 59}.addSeconds(1)),
              (engine::LocalDateTime{2026, 1, 1, 0, 0, 0}));
    // Two days, because 29 February 2024 lies between.
    EXPECT_EQ((engine::LocalDateTime{2024, 3, 1, 0, 0, 0}.toSeconds() -
               engine::LocalDateTime{2024, 2, 28, 0, 0, 0}.toSeconds()),
              2 * 86400);
}

TEST(LocalDateTime, ValidityRejectsImpossibleDates) {
    EXPECT_TRUE((engine::LocalDateTime{2024, 2, 29, 0, 0, 0}.isValid()));
    EXPECT_FALSE((engine::LocalDateTime{2023, 2, 29, 0, 0, 0}.isValid()));
    EXPECT_FALSE((engine::LocalDateTime{2023, 13, 1, 0, 0, 0}.isValid()));
    EXPECT_FALSE((engine::LocalDateTime{2023, 1, 1, 24, 0, 0}.isValid()));
}

} // namespace

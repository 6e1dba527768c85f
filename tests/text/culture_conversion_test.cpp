#include "engine/text/text.h"
#include "support/ScopedCulture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace {

using engine::LocalDateTime;
namespace text = engine::text;

const char* const kCultures[] = {"en-US", "de-DE", "ru-RU", "fr-FR", "sv-SE"};

TEST(CultureConversion, RewritesNumbersAndDatesAtEveryLevelAndNothingElse) {
    struct Case {
        const char* from;
        const char* to;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"en-US", "de-DE", "7/3/12.5", "7/3/12,5"},
        {"en-US", "de-DE", "1/0.125/-3.125", "1/0,125/-3,125"},
        {"de-DE", "en-US", "1/0,125/-3,125", "1/0.125/-3.125"},
        {"en-US", "sv-SE", "-1.5E-05/1E+08/-2147483648",
         "\u22121,5E\u221205/1E+08/\u22122147483648"},
        {"ru-RU", "fr-FR", "-0,125", "-0,125"},
        // whole dates first, exactly as the culture writes them
        {"en-US", "de-DE", "12/18/2025 3:04:05\u202FPM", "18.12.2025 15:04:05"},
        {"fr-FR", "en-US", "18/12/2025 15:04:05", "12/18/2025 3:04:05\u202FPM"},
        {"en-US", "sv-SE", "12/18/2025", "12-18-2025"},
        {"de-DE", "en-US", "12.18.2025", "12/18/2025"},
        // three numbers that would parse as a date in the year 12
        {"en-US", "de-DE", "7/3/12", "7/3/12"},
        {"en-US", "de-DE", "07/03/0012", "07.03.0012"},
        // a plain space where the culture writes U+202F is not its text of a date
        {"en-US", "de-DE", "12/18/2025 3:04:05 PM", "12/18/2025 3:04:05 PM"},
        // fields of '|' records, themselves split at '/'
        {"en-US", "de-DE", "a|0.5||12/18/2025 3:04:05\u202FPM|7/3/12.5|null",
         "a|0,5||18.12.2025 15:04:05|7/3/12,5|null"},
        // not numbers, not dates
        {"en-US", "de-DE", "null", "null"},
        {"en-US", "de-DE", "", ""},
        {"en-US", "de-DE", " ", " "},
        {"en-US", "de-DE", "Leaf", "Leaf"},
        {"en-US", "de-DE", "12.5x", "12.5x"},
        {"en-US", "de-DE", "1,000", "1,000"},
        {"en-US", "de-DE", "//", "//"},
        // numbers the game never writes keep their value: as they are when
        // the new culture reads them alike, else with every digit
        {"en-US", "de-DE", "+42", "+42"},
        {"en-US", "de-DE", " 42 ", " 42 "},
        {"en-US", "de-DE", "12345678901", "12345678901"},
        {"sv-SE", "en-US", "\u221212345678901", "\u221212345678901"},
        {"sv-SE", "en-US", "\u22120,123456789", "-0.123456789"},
        {"en-US", "de-DE", "1.50", "1,5"},
        {"en-US", "de-DE", "0.123456789", "0,123456789"},
        {"en-US", "sv-SE", "-1.2345678901E+20", "\u22121,2345678901E+20"},
        {"en-US", "en-US", "7/3/12.5", "7/3/12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " \"" + c.text + "\"");
        EXPECT_EQ(text::convertCulture(c.text, c.from, c.to), c.expected);
    }
    EXPECT_EQ(text::convertCulture("1.5", "en-US", "xx-!!"), std::nullopt);
    EXPECT_EQ(text::convertCulture("1.5", "not a culture", "de-DE"), std::nullopt);
}

TEST(CultureConversion, GivesWhatTheNewCultureWritesAndBackTheOldText) {
    // Whatever the game writes under one culture converts to exactly what it
    // would have written under the other, and back to the same text.
    std::mt19937 random(20251218);
    std::uniform_int_distribution<std::int64_t> seconds(LocalDateTime{1, 1, 1, 0, 0, 0}.toSeconds(),
                                                        LocalDateTime{9999, 12, 31}.toSeconds());
    for (int i = 0; i < 300 && !HasFailure(); ++i) {
        float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(value)) {
            continue;
        }
        if (i % 2) {
            value = std::ldexp(value, -std::ilogb(value)) * static_cast<float>(random() % 4000);
        }
        const int integer = static_cast<int>(random());
        const LocalDateTime time = LocalDateTime::fromSeconds(seconds(random));
        for (const char* from : kCultures) {
            for (const char* to : kCultures) {
                auto written = [&](const char* culture) {
                    ScopedCulture scope(culture);
                    return text::formatFloat(value) + "/" + text::formatInt(integer) + "|" +
                           text::formatDateTime(time) + "|" + text::formatDate(time);
                };
                const std::string original = written(from);
                SCOPED_TRACE(std::string(from) + " -> " + to + " \"" + original + "\"");
                const auto converted = text::convertCulture(original, from, to);
                ASSERT_TRUE(converted);
                EXPECT_EQ(*converted, written(to));
                EXPECT_EQ(text::convertCulture(*converted, to, from), original);
            }
        }
    }
}

} // namespace

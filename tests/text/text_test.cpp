/*
 * Checks how numbers, dates and culture names turn into text and back in five cultures. In the
 * table tests a ScopedCulture sets the culture for one case, the text functions run under it
 * without being told which it is, and a SCOPED_TRACE names the case in a failure. Written text is
 * compared character for character; reading gives an optional, where nullopt means the text was
 * refused. Random floats are also checked against std::to_chars, and the environment test changes
 * process variables through a fixture that puts them back.
 */
#include "engine/text/text.h"
#include "support/ScopedCulture.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

using engine::LocalDateTime;
namespace text = engine::text;

// The five differ in what the tests look at: decimal point or comma, ASCII or U+2212 minus, date
// order and separator, and a 12-hour or 24-hour clock. de-DE and ru-RU write the same text for the
// numbers and dates used here.
const char* const kCultures[] = {"en-US", "de-DE", "ru-RU", "fr-FR", "sv-SE"};

// ---- numbers

TEST(FloatText, WritesTheGeneralFormAndReadsItBackIn7Digits) {
    // "comma" is the text of de-DE, ru-RU and fr-FR alike: a decimal comma and
    // no grouping. sv-SE adds its U+2212 minus, also in the exponent.
    struct Case {
        float value;
        const char* dot;
        const char* comma;
        const char* swedish;
        // What the written text parses to, which is not the original value where the 7 digits lose
        // something: 123.45678f is written as 123.4568 and comes back as 123.4568f.
        float readBack;
    };
    // How the ties work out: 16777205 lies halfway between 1677720 and 1677721 in its seventh
    // digit, the even 1677720 wins, and its last zero is dropped, giving 1.67772E+07. In the same
    // way 1.0078125 keeps the even 2 and becomes 1.007812. Negative zero loses its sign, so it
    // reads back as plain 0.
    const Case cases[] = {
        {12.5f, "12.5", "12,5", "12,5", 12.5f},
        {123.45678f, "123.4568", "123,4568", "123,4568", 123.4568f},
        {1E+08f, "1E+08", "1E+08", "1E+08", 1E+08f},
        {1.5E-05f, "1.5E-05", "1,5E-05", "1,5E\u221205", 1.5E-05f},
        {-3.75f, "-3.75", "-3,75", "\u22123,75", -3.75f},
        {-1.5E-05f, "-1.5E-05", "-1,5E-05", "\u22121,5E\u221205", -1.5E-05f},
        // 0.0001f is 9.99999974...E-05: rounding carries into the next power of
        // ten, and the exponent after rounding (-4) picks fixed notation
        {0.0001f, "0.0001", "0,0001", "0,0001", 0.0001f},
        {100.0f, "100", "100", "100", 100.0f},
        {0.3f, "0.3", "0,3", "0,3", 0.3f},
        // the largest exponent in fixed notation, and never grouped
        {1234567.0f, "1234567", "1234567", "1234567", 1234567.0f},
        {12345678.0f, "1.234568E+07", "1,234568E+07", "1,234568E+07", 12345680.0f},
        {0.00009999999f, "9.999999E-05", "9,999999E-05", "9,999999E\u221205", 0.00009999999f},
        // an exact tie in the 8th digit goes to the even neighbour
        {16777205.0f, "1.67772E+07", "1,67772E+07", "1,67772E+07", 16777200.0f},
        {1.0078125f, "1.007812", "1,007812", "1,007812", 1.007812f},
        {3.4028235E+38f, "3.402823E+38", "3,402823E+38", "3,402823E+38", 3.402823E+38f},
        {0.0f, "0", "0", "0", 0.0f},
        {-0.0f, "0", "0", "0", 0.0f},
    };
    for (const Case& c : cases) {
        for (const char* culture : kCultures) {
            SCOPED_TRACE(std::string(culture) + " " + c.dot);
            ScopedCulture scope(culture);
            // The std::string on one side makes this compare characters; two char pointers would
            // be compared by address.
            const std::string expected = culture == std::string("en-US")   ? c.dot
                                         : culture == std::string("sv-SE") ? c.swedish
                                                                           : c.comma;
            EXPECT_EQ(text::formatFloat(c.value), expected);
            EXPECT_EQ(text::parseFloat(expected), c.readBack);
        }
    }
}

TEST(FloatText, AgreesWithTheStandardLibrarysGeneralFormat) {
    // to_chars' general format with precision 7 applies the same rule on its
    // own: exponents -4 to 6 after rounding in fixed notation, trailing zeros
    // dropped. Only the symbols differ.
    struct Symbols {
        const char* culture;
        char decimal;
        const char* minus;
    };
    const Symbols cultures[] = {{"en-US", '.', "-"}, {"de-DE", ',', "-"}, {"sv-SE", ',', "\u2212"}};
    // The fixed seed makes the engine give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(20251218);
    // Random bit patterns seldom give everyday magnitudes, so the other half of the values is
    // drawn from this range.
    std::uniform_real_distribution<float> hudScale(-2000.0f, 2000.0f);
    // HasFailure ends the loop after the first value that fails, which keeps the log to one value
    // in at most three cultures.
    for (int i = 0; i < 4000 && !HasFailure(); ++i) {
        // every other value from any bit pattern, for the extreme exponents
        const float value =
            i % 2 ? hudScale(random) : std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // NaN and the infinities have a test of their own. Zero is left out because to_chars
        // writes negative zero as "-0", while formatFloat writes "0".
        if (!std::isfinite(value) || value == 0.0f) {
            continue;
        }
        char buffer[32];
        // to_chars adds no terminating null, so the code below must stop at end and may not treat
        // buffer as a C string.
        const char* end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7).ptr;
        // The value to expect from parseFloat is read from the rounded text, not taken from value,
        // since 7 digits do not identify every float.
        float readBack = 0.0f;
        std::from_chars(buffer, end, readBack);
        for (const Symbols& symbols : cultures) {
            std::string expected;
            for (const char* c = buffer; c != end; ++c) {
                // A '-' can be the number's sign or the exponent's; both become the culture's
                // minus, so -1.5e-05 turns into "−1,5E−05" for sv-SE.
                if (*c == '-') {
                    expected += symbols.minus;
                } else {
                    expected += *c == '.' ? symbols.decimal : *c == 'e' ? 'E' : *c;
                }
            }
            SCOPED_TRACE(std::string(symbols.culture) + " " + expected);
            ScopedCulture scope(symbols.culture);
            EXPECT_EQ(text::formatFloat(value), expected);
            EXPECT_EQ(text::parseFloat(expected), readBack);
        }
    }
}

TEST(FloatText, NonFiniteValuesAreWrittenButNeverReadBack) {
    // Writing must give some text for these values, but the words or symbols used are left open;
    // the point is that neither parser takes them back as a number.
    const float values[] = {std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (const char* culture : kCultures) {
        ScopedCulture scope(culture);
        for (float value : values) {
            SCOPED_TRACE(std::string(culture) + " " + std::to_string(value));
            const std::string written = text::formatFloat(value);
            EXPECT_FALSE(written.empty());
            EXPECT_EQ(text::parseFloat(written), std::nullopt);
            EXPECT_EQ(text::parseDouble(written), std::nullopt);
        }
    }
}

TEST(NumberParse, IsStrictAboutTheCulture) {
    struct Case {
        const char* culture;
        const char* text;
        // nullopt: the text must be refused.
        std::optional<double> expected;
    };
    // For sv-SE both the U+2212 minus and the typed ASCII hyphen are read, although formatFloat
    // writes the first. Blanks are allowed around the number but not inside it, and a second sign
    // is refused. 1E+400 is beyond the range of a double and must be refused, not returned as
    // infinity.
    const Case cases[] = {
        // another culture's text is refused, not misread
        {"en-US", "12,5", std::nullopt},
        {"en-US", "-3,75", std::nullopt},
        {"en-US", "1,5E-05", std::nullopt},
        {"en-US", "1234,5", std::nullopt},
        {"en-US", "1,23", std::nullopt},
        {"de-DE", "12.5", std::nullopt},
        {"de-DE", "1.5E-05", std::nullopt},
        {"ru-RU", "12.5", std::nullopt},
        {"fr-FR", "12.5", std::nullopt},
        {"sv-SE", "12.5", std::nullopt},
        // signs, exponents, blanks
        {"en-US", " \t12.5 \n", 12.5},
        {"en-US", "+12.5", 12.5},
        {"en-US", "-0.5", -0.5},
        {"en-US", "1E+08", 1E+08},
        {"en-US", "1.5E-05", 1.5E-05},
        {"de-DE", "-3,75", -3.75},
        {"de-DE", "1,5E-05", 1.5E-05},
        {"sv-SE", "\u22123,75", -3.75},
        {"sv-SE", "-3,75", -3.75},
        {"sv-SE", "1,5E\u221205", 1.5E-05},
        // not numbers, or not only numbers
        {"en-US", "", std::nullopt},
        {"en-US", "   ", std::nullopt},
        {"en-US", "12.5x", std::nullopt},
        {"en-US", "12.5 7", std::nullopt},
        {"en-US", "+", std::nullopt},
        {"en-US", "+-12.5", std::nullopt},
        {"en-US", "--1", std::nullopt},
        {"en-US", "1E+400", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " \"" + c.text + "\"");
        ScopedCulture scope(c.culture);
        // The comparison is exact: the parser must give the same double as the compiler does for
        // the literal in the table.
        EXPECT_EQ(text::parseDouble(c.text), c.expected);
    }
}

TEST(NumberParse, RefusesGroupSeparatorsInEveryCulture) {
    // The game never groups digits; a group separator is another culture's
    // decimal separator, and reading it as one would move the player from
    // y = 0.125 to y = 125.
    struct Case {
        const char* culture;
        const char* text;
    };
    const Case cases[] = {
        {"de-DE", "0.125"},        {"de-DE", "1.000"},        {"de-DE", "-3.125"},
        {"de-DE", "1.234,5"},      {"en-US", "1,000"},        {"en-US", "-3,75"},
        {"en-US", "1,234.5"},      {"en-US", "1,234,567.25"}, {"ru-RU", "1\u00A0000"},
        {"ru-RU", "1\u00A0234,5"}, {"fr-FR", "1\u202F234,5"}, {"sv-SE", "\u22121\u00A0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " \"" + c.text + "\"");
        ScopedCulture scope(c.culture);
        EXPECT_EQ(text::parseDouble(c.text), std::nullopt);
        EXPECT_EQ(text::parseFloat(c.text), std::nullopt);
        // For integers the telling texts are those like "1.000" and "1,000": a parser that skipped
        // the separator would return 1000.
        EXPECT_EQ(text::parseInt(c.text), std::nullopt);
    }
}

TEST(NumberParse, FloatRefusesValuesBeyondTheFloatRange) {
    // No culture is set in this test, so it depends on the one in force using a decimal point.
    // 3.5E+38 fits a double but lies above the largest float, about 3.4028235E+38, and must not
    // turn into infinity.
    EXPECT_EQ(text::parseDouble("3.5E+38"), 3.5E+38);
    EXPECT_EQ(text::parseFloat("3.5E+38"), std::nullopt);
    EXPECT_EQ(text::parseFloat("-3.5E+38"), std::nullopt);
    // This is how formatFloat writes the lowest float. Its 7 digits round toward zero, so the text
    // stays inside the range and can be read back.
    EXPECT_EQ(text::parseFloat("-3.402823E+38"), -3.402823E+38f);
}

TEST(IntText, WritesPlainDecimalAndParsesStrictly) {
    // These texts are checked in both directions: the value gives exactly this text, and the text
    // gives the value.
    struct Written {
        const char* culture;
        int value;
        const char* text;
    };
    // The magnitude of the smallest int, 2147483648, does not fit in an int, so neither direction
    // may pass through the positive value.
    const Written written[] = {
        {"en-US", 0, "0"},
        {"en-US", -42, "-42"},
        {"fr-FR", 1234567, "1234567"},
        {"ru-RU", -1234567, "-1234567"},
        {"sv-SE", -42, "\u221242"},
        {"en-US", std::numeric_limits<int>::min(), "-2147483648"},
    };
    for (const Written& w : written) {
        SCOPED_TRACE(std::string(w.culture) + " " + w.text);
        ScopedCulture scope(w.culture);
        EXPECT_EQ(text::formatInt(w.value), w.text);
        EXPECT_EQ(text::parseInt(w.text), w.value);
    }

    // These are checked for reading alone; some of the accepted ones, such as "+42" or "-0", are
    // spellings formatInt does not write.
    struct Parsed {
        const char* culture;
        const char* text;
        std::optional<int> expected;
    };
    // The limits are tested one step apart: 2147483647 is read and 2147483648 refused. The long
    // row of nines overflows 64 bits too, so a wider intermediate type would not be enough by
    // itself. "1E3" and "12." are refused even though their values are whole.
    const Parsed parsed[] = {
        {"en-US", " 42\t", 42},
        {"en-US", "+42", 42},
        {"en-US", "-0", 0},
        {"en-US", "2147483647", 2147483647},
        {"sv-SE", "-42", -42},
        {"en-US", "2147483648", std::nullopt},
        {"en-US", "-2147483649", std::nullopt},
        {"en-US", "99999999999999999999999", std::nullopt},
        {"en-US", "1,234", std::nullopt},
        {"de-DE", "1.234", std::nullopt},
        {"en-US", "12.5", std::nullopt},
        {"en-US", "12.", std::nullopt},
        {"en-US", "1E3", std::nullopt},
        {"en-US", "42x", std::nullopt},
        {"en-US", "+-1", std::nullopt},
        {"en-US", "", std::nullopt},
        {"en-US", " ", std::nullopt},
    };
    for (const Parsed& p : parsed) {
        SCOPED_TRACE(std::string(p.culture) + " \"" + p.text + "\"");
        ScopedCulture scope(p.culture);
        EXPECT_EQ(text::parseInt(p.text), p.expected);
    }
}

// ---- dates

TEST(DateTimeText, WritesEachCulturesGeneralForm) {
    // Day 18 cannot be a month, so a swapped order shows. Hour 15 tells the 12-hour from the
    // 24-hour clock, and the one-digit minute and second show the padding.
    const LocalDateTime time{2025, 12, 18, 15, 4, 5};
    struct Case {
        const char* culture;
        const char* text;
    };
    const Case cases[] = {
        {"en-US", "12/18/2025 3:04:05\u202FPM"}, {"de-DE", "18.12.2025 15:04:05"},
        {"ru-RU", "18.12.2025 15:04:05"},        {"fr-FR", "18/12/2025 15:04:05"},
        {"sv-SE", "2025-12-18 15:04:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culture);
        ScopedCulture scope(c.culture);
        EXPECT_EQ(text::formatDateTime(time), c.text);
    }
}

TEST(DateTimeText, RoundTripsInEveryCulture) {
    // Besides a leap day and the first and last years, the list has noon, midnight and half past
    // midnight, which a 12-hour clock writes as 12 PM, 12 AM and 12:30 AM. 10 October 1582 was
    // skipped when the Gregorian calendar was introduced, so a library that switches to the Julian
    // calendar would fail on it.
    const LocalDateTime times[] = {
        {2025, 12, 18, 15, 4, 5}, {2024, 2, 29, 0, 0, 0},     {2025, 1, 2, 23, 59, 59},
        {2025, 7, 4, 12, 0, 0},   {2025, 7, 4, 0, 30, 0},     {1, 1, 1, 0, 0, 0},
        {1582, 10, 10, 8, 0, 0},  {9999, 12, 31, 23, 59, 59},
    };
    for (const char* culture : kCultures) {
        ScopedCulture scope(culture);
        for (const LocalDateTime& t : times) {
            const std::string written = text::formatDateTime(t);
            SCOPED_TRACE(std::string(culture) + " " + written);
            EXPECT_EQ(text::parseDateTime(written), t);
        }
    }
}

TEST(DateTimeText, AnotherCulturesTextIsNeverMisread) {
    // Day and month both at most 12, so that a reader with the other order
    // could take the text for a different day.
    const LocalDateTime times[] = {{2025, 12, 11, 15, 4, 5}, {2025, 11, 12, 9, 4, 5}};
    for (const LocalDateTime& t : times) {
        for (const char* writer : kCultures) {
            std::string written;
            {
                // The writer's scope closes before a reader's opens, so each reader sees finished
                // text and only its own culture.
                ScopedCulture scope(writer);
                written = text::formatDateTime(t);
            }
            for (const char* reader : kCultures) {
                SCOPED_TRACE(std::string(writer) + " \"" + written + "\" read by " + reader);
                ScopedCulture scope(reader);
                const auto read = text::parseDateTime(written);
                // Refusing is fine, and so is reading the same moment, as de-DE and ru-RU do with
                // each other's text. The dangerous pair is en-US and fr-FR: "12/11/2025" is 11
                // December in one and 12 November in the other, and the AM or PM is what tells
                // them apart.
                if (read) {
                    EXPECT_EQ(*read, t);
                }
            }
        }
    }
    ScopedCulture german("de-DE");
    // The loop would also accept a correct reading; here the slashes and the PM must lead to a
    // refusal under de-DE.
    EXPECT_EQ(text::parseDateTime("12/11/2025 3:04:05\u202FPM"), std::nullopt);
}

TEST(DateTimeText, ParseIsStrict) {
    struct Case {
        const char* culture;
        const char* text;
        std::optional<LocalDateTime> expected;
    };
    // On the 12-hour clock 12 AM is hour 0, and 13 with a PM is refused instead of being taken as
    // 1 PM. Days are checked against the month and the year: 29 February passes in 2024 but not in
    // 2023. Second 60 and year 10000 are out of range, and a missing part is not filled in.
    const Case cases[] = {
        {"en-US", "12/18/2025 3:04:05\u202FPM", LocalDateTime{2025, 12, 18, 15, 4, 5}},
        // a typed plain space where the culture writes U+202F
        {"en-US", "12/18/2025 3:04:05 PM", LocalDateTime{2025, 12, 18, 15, 4, 5}},
        {"en-US", "12/18/2025 12:00:00\u202FAM", LocalDateTime{2025, 12, 18, 0, 0, 0}},
        {"de-DE", "29.02.2024 23:59:59", LocalDateTime{2024, 2, 29, 23, 59, 59}},
        // the year is read literally, never as a two-digit year of this century
        {"de-DE", "18.12.25 15:04:05", LocalDateTime{25, 12, 18, 15, 4, 5}},
        {"en-US", "2/30/2025 3:04:05\u202FPM", std::nullopt},
        {"en-US", "13/18/2025 3:04:05\u202FPM", std::nullopt},
        {"en-US", "12/18/2025 13:04:05\u202FPM", std::nullopt},
        {"en-US", "12/18/2025 3:04:60\u202FPM", std::nullopt},
        {"en-US", "12/18/2025 3:04\u202FPM", std::nullopt},
        {"en-US", "12/18/2025 3:04:05", std::nullopt},
        {"en-US", "12/18/2025", std::nullopt},
        {"en-US", "12/18/2025 3:04:05\u202FPM x", std::nullopt},
        {"en-US", "12/18/-2025 3:04:05\u202FPM", std::nullopt},
        {"en-US", "", std::nullopt},
        {"de-DE", "29.02.2023 15:04:05", std::nullopt},
        {"de-DE", "18.12.2025, 15:04:05", std::nullopt},
        {"de-DE", "1.1.10000 00:00:00", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " \"" + c.text + "\"");
        ScopedCulture scope(c.culture);
        EXPECT_EQ(text::parseDateTime(c.text), c.expected);
    }
}

TEST(DateText, WritesMonthDayYearWithTheCulturesSeparator) {
    struct Case {
        const char* culture;
        LocalDateTime time;
        const char* text;
    };
    // The order stays month, day, year in these cultures and just the separator changes. So de-DE
    // gives "12.18.2025" here, where formatDateTime gives "18.12.2025". Month and day are padded
    // to two digits and the year to four.
    const Case cases[] = {
        {"en-US", {2025, 12, 18, 15, 4, 5}, "12/18/2025"},
        {"de-DE", {2025, 12, 18, 15, 4, 5}, "12.18.2025"},
        {"ru-RU", {2025, 12, 18, 0, 0, 0}, "12.18.2025"},
        {"fr-FR", {2025, 12, 18, 0, 0, 0}, "12/18/2025"},
        {"sv-SE", {2025, 12, 18, 0, 0, 0}, "12-18-2025"},
        {"en-US", {2025, 1, 2, 23, 59, 59}, "01/02/2025"},
        // proleptic Gregorian, as the clock counts: no Julian calendar before 1582
        {"en-US", {1, 1, 1, 0, 0, 0}, "01/01/0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " " + c.text);
        ScopedCulture scope(c.culture);
        EXPECT_EQ(text::formatDate(c.time), c.text);
        // The text holds no time of day, so reading it back gives midnight: 15:04:05 on 18
        // December returns as 00:00:00 of that day.
        const LocalDateTime midnight{c.time.year, c.time.month, c.time.day, 0, 0, 0};
        EXPECT_EQ(text::parseDate(c.text), midnight);
    }
}

TEST(DateText, ParseIsStrict) {
    struct Case {
        const char* culture;
        const char* text;
    };
    // The separator must be the current culture's, so each of en-US and de-DE refuses the other's.
    // A time after the date is refused as well; such text belongs to parseDateTime.
    const Case cases[] = {
        {"en-US", "02/30/2025"}, {"en-US", "13/01/2025"}, {"en-US", "12/18/2025 x"},
        {"en-US", "12.18.2025"}, {"de-DE", "12/18/2025"}, {"en-US", "12/18/2025 15:04:05"},
        {"en-US", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " \"" + c.text + "\"");
        ScopedCulture scope(c.culture);
        EXPECT_EQ(text::parseDate(c.text), std::nullopt);
    }
}

// ---- the culture

TEST(Culture, SelectsKnownCulturesAndKeepsTheCurrentOneOtherwise) {
    struct Case {
        const char* name;
        const char* selected; // nullptr: refused, en-US stays
        const char* negative; // -3.75 in the culture that is current afterwards
    };
    // An underscore and lower-case letters are accepted, and culture() then reports the usual
    // spelling: "de_DE" gives "de-DE" and "fr-fr" gives "fr-FR". An incomplete name such as "de-"
    // is refused, not completed.
    const Case cases[] = {
        {"de-DE", "de-DE", "-3,75"}, {"de_DE", "de-DE", "-3,75"},
        {"fr-fr", "fr-FR", "-3,75"}, {"sv-SE", "sv-SE", "\u22123,75"},
        {"xx-YY", nullptr, "-3.75"}, {"", nullptr, "-3.75"},
        {"C", nullptr, "-3.75"},     {"en-US x", nullptr, "-3.75"},
        {"de-", nullptr, "-3.75"},   {"not a culture", nullptr, "-3.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\"");
        // Each case starts from en-US, so a culture left by the previous case cannot hide a
        // refusal that changed something.
        ScopedCulture scope("en-US");
        EXPECT_EQ(text::setCulture(c.name), c.selected != nullptr);
        EXPECT_EQ(text::culture(), c.selected ? c.selected : "en-US");
        // Formatting a number shows that the symbols follow the name culture() reports, also after
        // a refused name.
        EXPECT_EQ(text::formatFloat(-3.75f), c.negative);
    }
}

TEST(Culture, SwitchingBackAndForthFollowsTheCurrentCulture) {
    ScopedCulture scope("en-US");
    // Later rounds return to cultures already used, so a writer or parser that held on to the
    // symbols of the previous culture would fail.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(text::setCulture("de-DE"));
        EXPECT_EQ(text::formatFloat(12.5f), "12,5");
        EXPECT_EQ(text::parseFloat("12.5"), std::nullopt);
        ASSERT_TRUE(text::setCulture("en-US"));
        EXPECT_EQ(text::formatFloat(12.5f), "12.5");
        EXPECT_EQ(text::parseFloat("12,5"), std::nullopt);
    }
}

// Environment variables belong to the whole process, so the fixture saves the ones the test
// changes and restores them even when a check has failed.
class CultureFromEnvironment : public ::testing::Test {
protected:
    // Listed from the strongest to the weakest, as the cases below expect. The loops in SetUp and
    // TearDown and the size of m_saved use a literal 3, which must change together with this list.
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};

    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kVariables[i]);
            // The text is copied because a later setenv or unsetenv may invalidate the pointer
            // getenv returned.
            m_saved[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) {
            set(kVariables[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
        }
    }
    // A null value removes the variable, while "" sets it to empty text. The cases need both, and
    // so does an exact restore.
    static void set(const char* variable, const char* value) {
        if (value) {
            // The last argument makes setenv replace a value that is already there.
            setenv(variable, value, 1);
        } else {
            unsetenv(variable);
        }
    }

private:
    // In the order of kVariables; nullopt means the variable was not set at all.
    std::optional<std::string> m_saved[3];
};

TEST_F(CultureFromEnvironment, TakesTheFirstSetVariableAsACultureName) {
    struct Case {
        const char* all;
        const char* numeric;
        const char* lang;
        const char* expected;
    };
    // An empty variable counts as unset, so "", "" and "ru_RU" give ru-RU. The first one with text
    // decides alone: LC_ALL "C" gives en-US although LANG names German. An encoding or modifier
    // after '.' or '@' is dropped, and an unknown name falls back to en-US.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
        {"fr_FR.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8", "fr-FR"},
        {nullptr, "sv_SE.UTF-8", "de_DE.UTF-8", "sv-SE"},
        {"", "", "ru_RU", "ru-RU"},
        {nullptr, nullptr, "de_DE@euro", "de-DE"},
        {"C", nullptr, "de_DE.UTF-8", "en-US"},
        {nullptr, nullptr, "C.UTF-8", "en-US"},
        {nullptr, nullptr, "POSIX", "en-US"},
        {nullptr, nullptr, "xx_YY.UTF-8", "en-US"},
        {nullptr, nullptr, nullptr, "en-US"},
    };
    // Each case sets or removes all three variables, so nothing from the previous case or the
    // machine's own settings reaches the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.numeric ? c.numeric : "-") + " " +
                     (c.lang ? c.lang : "-"));
        set("LC_ALL", c.all);
        set("LC_NUMERIC", c.numeric);
        set("LANG", c.lang);
        EXPECT_EQ(text::cultureFromEnvironment(), c.expected);
    }
}

} // namespace

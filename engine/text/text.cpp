#include "engine/text/text.h"

#include "engine/log.h"

#include <unicode/calendar.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ures.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

namespace engine::text {

namespace {

using icu::UnicodeString;
namespace number = icu::number;

constexpr std::string_view kDefaultCulture = "en-US";

// The years a four-digit year field writes and reads back.
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

// Everything one culture needs, built once when it is first selected and kept
// for the rest of the run.
struct CultureTexts {
    std::string name;

    // numbers
    number::LocalizedNumberFormatter intFormat;
    number::LocalizedNumberFormatter fixedFormat;
    number::LocalizedNumberFormatter scientificFormat;
    std::unique_ptr<icu::DecimalFormat> numberParser;
    std::unique_ptr<icu::DecimalFormat> intParser;
    UnicodeString plusSign;
    UnicodeString decimalSeparator;

    // dates; the parsers see U+00A0 and U+202F as plain spaces (see plainSpaces)
    std::unique_ptr<icu::SimpleDateFormat> dateTimeFormat;
    std::unique_ptr<icu::SimpleDateFormat> dateTimeParser;
    std::unique_ptr<icu::SimpleDateFormat> dateFormat;
    std::unique_ptr<icu::SimpleDateFormat> dateParser;
    std::unique_ptr<icu::Calendar> parseCalendar; // scratch, cleared before each parse
};

std::string toUtf8(const UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

UnicodeString fromUtf8(std::string_view text) {
    return UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

UnicodeString trimmed(const UnicodeString& text) {
    int32_t begin = 0;
    int32_t end = text.length();
    while (begin < end && u_isUWhiteSpace(text.char32At(begin))) {
        begin = text.moveIndex32(begin, 1);
    }
    while (end > begin && u_isUWhiteSpace(text.char32At(end - 1))) {
        end = text.moveIndex32(end, -1);
    }
    return UnicodeString(text, begin, end - begin);
}

// The culture's own texts put no-break spaces where a person types a plain one
// (en-US "3:04:05 PM" has U+202F); strict parsing would refuse the plain one.
UnicodeString plainSpaces(UnicodeString text) {
    text.findAndReplace(UnicodeString(u'\u00A0'), UnicodeString(u' '));
    text.findAndReplace(UnicodeString(u'\u202F'), UnicodeString(u' '));
    return text;
}

std::optional<std::string> languageTag(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = locale.toLanguageTag<std::string>(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return tag;
}

// A well-formed tag of a language ICU has data for.
std::optional<icu::Locale> knownLocale(std::string_view name) {
    std::string tag(name);
    std::replace(tag.begin(), tag.end(), '_', '-');
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus() || locale.getLanguage()[0] == '\0') {
        return std::nullopt;
    }
    // Any well-formed tag passes above ("xx-YY"); a language without data of
    // its own falls back to the root bundle.
    UResourceBundle* bundle = ures_open(nullptr, locale.getName(), &status);
    ures_close(bundle);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) {
        return std::nullopt;
    }
    return locale;
}

// ---- numbers

std::unique_ptr<icu::DecimalFormat> makeNumberParser(const icu::Locale& locale,
                                                     const icu::DecimalFormatSymbols& symbols,
                                                     UErrorCode& status) {
    // The culture's own pattern, for its grouping sizes (hi-IN groups by two).
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    std::unique_ptr<icu::DecimalFormat> parser(dynamic_cast<icu::DecimalFormat*>(format.get()));
    if (!parser) {
        status = U_UNSUPPORTED_ERROR;
        return nullptr;
    }
    format.release();
    parser->setDecimalFormatSymbols(symbols);
    // Lenient parsing skips misplaced group separators: en-US "-3,75" would
    // read as -375 instead of being refused.
    parser->setLenient(false);
    return parser;
}

void buildNumbers(CultureTexts& texts, const icu::Locale& locale, UErrorCode& status) {
    icu::DecimalFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) {
        return;
    }
    // Some cultures write the exponent as "×10^" (sv-SE) or in their own
    // script; the game's texts always use "E", both ways.
    symbols.setSymbol(icu::DecimalFormatSymbols::kExponentialSymbol, UnicodeString(u"E"));
    texts.plusSign = symbols.getSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol);
    texts.decimalSeparator = symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);

    const auto plain =
        number::NumberFormatter::withLocale(locale).symbols(symbols).grouping(UNUM_GROUPING_OFF);
    const auto sevenDigits = plain.precision(number::Precision::maxSignificantDigits(7));
    texts.intFormat = plain;
    texts.fixedFormat = sevenDigits;
    texts.scientificFormat = sevenDigits.notation(
        number::Notation::scientific().withMinExponentDigits(2).withExponentSignDisplay(
            UNUM_SIGN_ALWAYS));
    texts.intFormat.copyErrorTo(status);
    texts.fixedFormat.copyErrorTo(status);
    texts.scientificFormat.copyErrorTo(status);

    texts.numberParser = makeNumberParser(locale, symbols, status);
    texts.intParser = makeNumberParser(locale, symbols, status);
    if (U_FAILURE(status)) {
        return;
    }
    texts.intParser->setParseIntegerOnly(true);
    texts.intParser->setGroupingUsed(false);
    texts.intParser->setParseNoExponent(true);
}

// The patterns carry no plus sign, so strict parsing refuses one; take it off
// here, but only before a digit so that "+-5" and "+" alone still fail.
bool takePlusSign(UnicodeString& text, const CultureTexts& texts) {
    int32_t length = 0;
    if (text.startsWith(UnicodeString(u'+'))) {
        length = 1;
    } else if (!texts.plusSign.isEmpty() && text.startsWith(texts.plusSign)) {
        length = texts.plusSign.length();
    } else {
        return true;
    }
    text.remove(0, length);
    return !text.isEmpty() &&
           (u_isdigit(text.char32At(0)) || text.startsWith(texts.decimalSeparator));
}

// A strict parse that has to read the whole text.
std::optional<icu::Formattable> parseWhole(const icu::DecimalFormat& parser,
                                           const CultureTexts& texts, std::string_view text) {
    UnicodeString input = trimmed(fromUtf8(text));
    if (input.isEmpty() || !takePlusSign(input, texts)) {
        return std::nullopt;
    }
    icu::Formattable result;
    icu::ParsePosition position(0);
    parser.parse(input, result, position);
    // Strict parsing still stops silently before trailing text ("12.5x").
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    return result;
}

// ---- dates

// Every run of 'y' becomes "yyyy": four digits when written, and read
// literally ("25" is the year 25, not 2025).
UnicodeString withFourDigitYear(const UnicodeString& pattern) {
    UnicodeString out;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t ch = pattern[i];
        if (ch == u'\'') {
            quoted = !quoted;
        } else if (!quoted && ch == u'y') {
            while (i + 1 < pattern.length() && pattern[i + 1] == u'y') {
                ++i;
            }
            out.append(UnicodeString(u"yyyy"));
            continue;
        }
        out.append(ch);
    }
    return out;
}

// The literal between the first two fields of a date pattern: "/" in
// "M/d/yyyy", "-" in "yyyy-MM-dd", ". " in "yyyy. M. d.".
UnicodeString dateSeparator(const UnicodeString& pattern) {
    UnicodeString literal;
    int fields = 0;
    char16_t field = 0;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t ch = pattern[i];
        const bool letter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
        if (ch == u'\'') {
            field = 0;
            if (i + 1 < pattern.length() && pattern[i + 1] == u'\'') {
                if (fields > 0) {
                    literal.append(ch);
                }
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (quoted || !letter) {
            field = 0;
            if (fields > 0) {
                literal.append(ch);
            }
        } else if (ch != field) {
            if (fields == 1) {
                return literal;
            }
            ++fields;
            field = ch;
        }
    }
    return UnicodeString(u'/');
}

UnicodeString quotedLiteral(const UnicodeString& literal) {
    if (literal.isEmpty()) {
        return literal; // "''" would be a quote mark
    }
    UnicodeString escaped(literal);
    escaped.findAndReplace(UnicodeString(u'\''), UnicodeString(u"''"));
    return UnicodeString(u'\'') + escaped + UnicodeString(u'\'');
}

std::unique_ptr<icu::SimpleDateFormat>
makeDateFormat(const UnicodeString& pattern, const icu::Locale& locale, UErrorCode& status) {
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    // LocalDateTime carries no zone and counts days in the proleptic Gregorian
    // calendar: write it as UTC, with no switch to the Julian calendar in 1582.
    auto calendar =
        std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    calendar->setGregorianChange(U_DATE_MIN, status);
    format->adoptCalendar(calendar.release());
    // Also makes the calendar refuse out-of-range fields (2/30/2025, 13:00 PM).
    format->setLenient(false);
    return format;
}

void buildDates(CultureTexts& texts, const icu::Locale& numberLocale, UErrorCode& status) {
    // Dates always in the Gregorian calendar, like the clock, whatever the
    // culture's default (th-TH would count Buddhist years).
    icu::Locale locale(numberLocale);
    locale.setKeywordValue("calendar", "gregorian", status);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        return;
    }
    const UnicodeString date = withFourDigitYear(generator->getBestPattern(u"yMd", status));
    const UnicodeString time = generator->getBestPattern(u"jms", status);
    if (U_FAILURE(status)) {
        return;
    }
    const UnicodeString dateTime = date + UnicodeString(u' ') + time;
    const UnicodeString separator = quotedLiteral(dateSeparator(date));
    const UnicodeString monthDayYear = UnicodeString(u"MM") + separator + UnicodeString(u"dd") +
                                       separator + UnicodeString(u"yyyy");

    texts.dateTimeFormat = makeDateFormat(dateTime, locale, status);
    texts.dateTimeParser = makeDateFormat(plainSpaces(dateTime), locale, status);
    texts.dateFormat = makeDateFormat(monthDayYear, locale, status);
    texts.dateParser = makeDateFormat(plainSpaces(monthDayYear), locale, status);
    if (U_FAILURE(status)) {
        return;
    }
    texts.parseCalendar.reset(texts.dateTimeParser->getCalendar()->clone());
    if (!texts.parseCalendar) {
        status = U_MEMORY_ALLOCATION_ERROR;
    }
}

std::unique_ptr<CultureTexts> buildCulture(const icu::Locale& locale, std::string name) {
    auto texts = std::make_unique<CultureTexts>();
    texts->name = std::move(name);
    UErrorCode status = U_ZERO_ERROR;
    buildNumbers(*texts, locale, status);
    if (U_SUCCESS(status)) {
        buildDates(*texts, locale, status);
    }
    if (U_FAILURE(status)) {
        logWarning("text: cannot build the formats of culture " + texts->name + ": " +
                   u_errorName(status));
        return nullptr;
    }
    return texts;
}

UDate toIcuDate(const engine::LocalDateTime& time) {
    return static_cast<UDate>(time.toSeconds()) * 1000.0;
}

std::optional<engine::LocalDateTime> parseDateWith(const icu::SimpleDateFormat& parser,
                                                   icu::Calendar& calendar, std::string_view text) {
    const UnicodeString input = plainSpaces(fromUtf8(text));
    if (input.isEmpty()) {
        return std::nullopt;
    }
    calendar.clear();
    icu::ParsePosition position(0);
    parser.parse(input, calendar, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    // The parse only sets fields; the non-lenient calendar checks them here.
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    const auto time =
        engine::LocalDateTime::fromSeconds(static_cast<std::int64_t>(std::floor(millis / 1000.0)));
    if (time.year < kMinYear || time.year > kMaxYear) {
        return std::nullopt; // a negative year parses as a year BC
    }
    return time;
}

// ---- the current culture

struct State {
    std::map<std::string, std::unique_ptr<CultureTexts>, std::less<>> cultures;
    CultureTexts* current = nullptr;
};

State& state() {
    static State s;
    return s;
}

CultureTexts& current() {
    State& s = state();
    if (!s.current && !setCulture(kDefaultCulture)) {
        logError("text: ICU cannot build the default culture");
        std::abort();
    }
    return *s.current;
}

std::string cultureFromPosixName(std::string_view name) {
    // language[_territory][.codeset][@modifier]
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return std::string(kDefaultCulture);
    }
    const auto locale = knownLocale(name);
    const auto tag = locale ? languageTag(*locale) : std::nullopt;
    return tag ? *tag : std::string(kDefaultCulture);
}

} // namespace

bool setCulture(std::string_view name) {
    State& s = state();
    // The cache is keyed by canonical names, which is what callers mostly pass.
    if (const auto cached = s.cultures.find(name); cached != s.cultures.end()) {
        s.current = cached->second.get();
        return true;
    }
    const auto locale = knownLocale(name);
    const auto tag = locale ? languageTag(*locale) : std::nullopt;
    if (!tag) {
        return false;
    }
    auto found = s.cultures.find(*tag);
    if (found == s.cultures.end()) {
        auto texts = buildCulture(*locale, *tag);
        if (!texts) {
            return false;
        }
        found = s.cultures.emplace(*tag, std::move(texts)).first;
    }
    s.current = found->second.get();
    return true;
}

const std::string& culture() {
    return current().name;
}

std::string cultureFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return cultureFromPosixName(value);
        }
    }
    return std::string(kDefaultCulture);
}

std::string formatInt(int value) {
    UErrorCode status = U_ZERO_ERROR;
    const UnicodeString text = current().intFormat.formatInt(value, status).toString(status);
    assert(U_SUCCESS(status));
    return toUtf8(text);
}

std::string formatFloat(float value) {
    const CultureTexts& texts = current();
    UErrorCode status = U_ZERO_ERROR;
    if (!std::isfinite(value)) {
        const UnicodeString text = texts.fixedFormat.formatDouble(value, status).toString(status);
        return toUtf8(text);
    }
    if (value == 0.0f) {
        value = 0.0f; // "-0" in a record would only surprise a reader
    }
    // to_chars rounds the float's exact value once (half to even) and gives
    // the exponent after rounding, which is the one the notation rule needs:
    // 0.00009999999f rounds to 1.000000e-04 and is written "0.0001".
    char digits[32];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 6);
    assert(error == std::errc{});
    const char* mark = std::find(digits, end, 'e') + 1;
    if (mark < end && *mark == '+') {
        ++mark; // from_chars takes no plus sign
    }
    int exponent = 0;
    std::from_chars(mark, end, exponent);
    const auto& format = exponent > -5 && exponent < 7 ? texts.fixedFormat : texts.scientificFormat;
    const UnicodeString text =
        format.formatDecimal(icu::StringPiece(digits, static_cast<int32_t>(end - digits)), status)
            .toString(status);
    assert(U_SUCCESS(status));
    return toUtf8(text);
}

std::optional<int> parseInt(std::string_view text) {
    const CultureTexts& texts = current();
    const auto result = parseWhole(*texts.intParser, texts, text);
    if (!result) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::int64_t value = result->getInt64(status); // fails beyond 64 bits
    if (U_FAILURE(status) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<double> parseDouble(std::string_view text) {
    const CultureTexts& texts = current();
    const auto result = parseWhole(*texts.numberParser, texts, text);
    if (!result) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const double value = result->getDouble(status);
    // The parser also reads the culture's infinity and NaN symbols, and
    // overflows "1E+400" to infinity.
    if (U_FAILURE(status) || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> parseFloat(std::string_view text) {
    const auto value = parseDouble(text);
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

std::string formatDateTime(const engine::LocalDateTime& time) {
    assert(time.isValid());
    UnicodeString text;
    current().dateTimeFormat->format(toIcuDate(time), text);
    return toUtf8(text);
}

std::optional<engine::LocalDateTime> parseDateTime(std::string_view text) {
    CultureTexts& texts = current();
    return parseDateWith(*texts.dateTimeParser, *texts.parseCalendar, text);
}

std::string formatDate(const engine::LocalDateTime& time) {
    const engine::LocalDateTime day{time.year, time.month, time.day, 0, 0, 0};
    assert(day.isValid());
    UnicodeString text;
    current().dateFormat->format(toIcuDate(day), text);
    return toUtf8(text);
}

std::optional<engine::LocalDateTime> parseDate(std::string_view text) {
    CultureTexts& texts = current();
    return parseDateWith(*texts.dateParser, *texts.parseCalendar, text);
}

} // namespace engine::text

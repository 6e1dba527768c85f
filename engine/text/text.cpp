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
    // every digit they are given; for numbers that must keep more than 7
    number::LocalizedNumberFormatter exactFixedFormat;
    number::LocalizedNumberFormatter exactScientificFormat;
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
    // The culture's own decimal pattern, with the symbols given.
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
    // Lenient parsing skips separators it does not expect: en-US "-3,75"
    // would read as -375 instead of being refused.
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
    const auto allDigits = plain.precision(number::Precision::unlimited());
    const auto exponent =
        number::Notation::scientific().withMinExponentDigits(2).withExponentSignDisplay(
            UNUM_SIGN_ALWAYS);
    texts.intFormat = plain;
    texts.fixedFormat = sevenDigits;
    texts.scientificFormat = sevenDigits.notation(exponent);
    texts.exactFixedFormat = allDigits;
    texts.exactScientificFormat = allDigits.notation(exponent);
    for (const auto* format : {&texts.intFormat, &texts.fixedFormat, &texts.scientificFormat,
                               &texts.exactFixedFormat, &texts.exactScientificFormat}) {
        format->copyErrorTo(status);
    }

    texts.numberParser = makeNumberParser(locale, symbols, status);
    texts.intParser = makeNumberParser(locale, symbols, status);
    if (U_FAILURE(status)) {
        return;
    }
    // The game never writes a group separator, and accepting one makes another
    // culture's decimals look like thousands: under de-DE "0.125" would be 125.
    texts.numberParser->setGroupingUsed(false);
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

// ---- texts of one culture

std::string formatIntIn(const CultureTexts& texts, int value) {
    UErrorCode status = U_ZERO_ERROR;
    const UnicodeString text = texts.intFormat.formatInt(value, status).toString(status);
    assert(U_SUCCESS(status));
    return toUtf8(text);
}

// Writes a decimal in to_chars' scientific form ("1.250000e+01") with the
// culture's symbols, in fixed or exponent notation.
std::string formatDigits(const number::LocalizedNumberFormatter& format, std::string_view digits) {
    UErrorCode status = U_ZERO_ERROR;
    const UnicodeString text =
        format
            .formatDecimal(icu::StringPiece(digits.data(), static_cast<int32_t>(digits.size())),
                           status)
            .toString(status);
    assert(U_SUCCESS(status));
    return toUtf8(text);
}

// The decimal exponent of to_chars' scientific form.
int exponentOf(std::string_view digits) {
    std::size_t mark = digits.find('e') + 1;
    if (mark < digits.size() && digits[mark] == '+') {
        ++mark; // from_chars takes no plus sign
    }
    int exponent = 0;
    std::from_chars(digits.data() + mark, digits.data() + digits.size(), exponent);
    return exponent;
}

// The general format of formatFloat for any finite double: its exact value
// rounded once to 7 significant digits.
std::string formatGeneralIn(const CultureTexts& texts, double value) {
    assert(std::isfinite(value));
    if (value == 0.0) {
        value = 0.0; // "-0" in a record would only surprise a reader
    }
    // to_chars rounds the exact value once (half to even) and gives the
    // exponent after rounding, which is the one the notation rule needs:
    // 0.00009999999f rounds to 1.000000e-04 and is written "0.0001".
    char digits[32];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 6);
    assert(error == std::errc{});
    const std::string_view written(digits, static_cast<std::size_t>(end - digits));
    const int exponent = exponentOf(written);
    return formatDigits(exponent > -5 && exponent < 7 ? texts.fixedFormat : texts.scientificFormat,
                        written);
}

// As many digits as it takes to read back as the same double.
std::string formatExactIn(const CultureTexts& texts, double value, bool scientific) {
    assert(std::isfinite(value));
    if (value == 0.0) {
        value = 0.0;
    }
    char digits[40];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
    assert(error == std::errc{});
    return formatDigits(scientific ? texts.exactScientificFormat : texts.exactFixedFormat,
                        std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

std::optional<int> parseIntIn(const CultureTexts& texts, std::string_view text) {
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

std::optional<double> parseDoubleIn(const CultureTexts& texts, std::string_view text) {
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

std::string formatDateTimeIn(const CultureTexts& texts, const engine::LocalDateTime& time) {
    assert(time.isValid());
    UnicodeString text;
    texts.dateTimeFormat->format(toIcuDate(time), text);
    return toUtf8(text);
}

std::string formatDateIn(const CultureTexts& texts, const engine::LocalDateTime& time) {
    const engine::LocalDateTime day{time.year, time.month, time.day, 0, 0, 0};
    assert(day.isValid());
    UnicodeString text;
    texts.dateFormat->format(toIcuDate(day), text);
    return toUtf8(text);
}

// ---- cultures

struct State {
    std::map<std::string, std::unique_ptr<CultureTexts>, std::less<>> cultures;
    CultureTexts* current = nullptr;
};

State& state() {
    static State s;
    return s;
}

// The texts of a culture, built on first use; nullptr for names setCulture
// refuses.
CultureTexts* findCulture(std::string_view name) {
    State& s = state();
    // The cache is keyed by canonical names, which is what callers mostly pass.
    if (const auto cached = s.cultures.find(name); cached != s.cultures.end()) {
        return cached->second.get();
    }
    const auto locale = knownLocale(name);
    const auto tag = locale ? languageTag(*locale) : std::nullopt;
    if (!tag) {
        return nullptr;
    }
    auto found = s.cultures.find(*tag);
    if (found == s.cultures.end()) {
        auto texts = buildCulture(*locale, *tag);
        if (!texts) {
            return nullptr;
        }
        found = s.cultures.emplace(*tag, std::move(texts)).first;
    }
    return found->second.get();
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

// ---- from one culture to another

class Conversion {
public:
    Conversion(CultureTexts& from, CultureTexts& to) : m_from(from), m_to(to) {}

    std::string convert(std::string_view text) const {
        if (auto whole = convertWhole(text)) {
            return std::move(*whole);
        }
        for (const char separator : {'|', '/'}) {
            if (text.find(separator) == std::string_view::npos) {
                continue;
            }
            std::string out;
            out.reserve(text.size() + 8);
            for (std::size_t begin = 0;;) {
                const std::size_t end = text.find(separator, begin);
                out += convert(text.substr(begin, end - begin));
                if (end == std::string_view::npos) {
                    return out;
                }
                out += separator;
                begin = end + 1;
            }
        }
        return std::string(text);
    }

private:
    std::optional<std::string> convertWhole(std::string_view text) const {
        // A date only when it is written exactly as this culture writes one:
        // "7/3/12" parses as a date in the year 12 but is three numbers.
        if (const auto time = parseDateWith(*m_from.dateTimeParser, *m_from.parseCalendar, text);
            time && formatDateTimeIn(m_from, *time) == text) {
            return formatDateTimeIn(m_to, *time);
        }
        if (const auto day = parseDateWith(*m_from.dateParser, *m_from.parseCalendar, text);
            day && formatDateIn(m_from, *day) == text) {
            return formatDateIn(m_to, *day);
        }
        const std::optional<int> integer = parseIntIn(m_from, text);
        if (integer && formatIntIn(m_from, *integer) == text) {
            return formatIntIn(m_to, *integer);
        }
        const std::optional<double> real = parseDoubleIn(m_from, text);
        if (!real) {
            return std::nullopt;
        }
        // Every float text the game writes has at most 7 digits, which the
        // double carries exactly; rounding it again changes none of them.
        if (formatGeneralIn(m_from, *real) == text) {
            return formatGeneralIn(m_to, *real);
        }
        // A number not written as the game writes them ("+42", "1.50", eleven
        // digits): left alone if the new culture reads it alike, else written
        // with every digit of its value, so that nothing is lost.
        if (parseIntIn(m_to, text) == integer && parseDoubleIn(m_to, text) == real) {
            return std::string(text);
        }
        if (integer) {
            return formatIntIn(m_to, *integer);
        }
        const bool scientific = text.find_first_of("Ee") != std::string_view::npos;
        return formatExactIn(m_to, *real, scientific);
    }

    CultureTexts& m_from;
    CultureTexts& m_to;
};

} // namespace

bool setCulture(std::string_view name) {
    CultureTexts* texts = findCulture(name);
    if (!texts) {
        return false;
    }
    state().current = texts;
    return true;
}

const std::string& culture() {
    return current().name;
}

std::optional<std::string> canonicalCulture(std::string_view name) {
    const CultureTexts* texts = findCulture(name);
    return texts ? std::optional(texts->name) : std::nullopt;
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
    return formatIntIn(current(), value);
}

std::string formatFloat(float value) {
    const CultureTexts& texts = current();
    if (!std::isfinite(value)) {
        UErrorCode status = U_ZERO_ERROR;
        const UnicodeString text = texts.fixedFormat.formatDouble(value, status).toString(status);
        return toUtf8(text);
    }
    // Widening is exact, so the double rounds to the float's own digits.
    return formatGeneralIn(texts, value);
}

std::optional<int> parseInt(std::string_view text) {
    return parseIntIn(current(), text);
}

std::optional<double> parseDouble(std::string_view text) {
    return parseDoubleIn(current(), text);
}

std::optional<float> parseFloat(std::string_view text) {
    const auto value = parseDouble(text);
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

std::string formatDateTime(const engine::LocalDateTime& time) {
    return formatDateTimeIn(current(), time);
}

std::optional<engine::LocalDateTime> parseDateTime(std::string_view text) {
    CultureTexts& texts = current();
    return parseDateWith(*texts.dateTimeParser, *texts.parseCalendar, text);
}

std::string formatDate(const engine::LocalDateTime& time) {
    return formatDateIn(current(), time);
}

std::optional<engine::LocalDateTime> parseDate(std::string_view text) {
    CultureTexts& texts = current();
    return parseDateWith(*texts.dateParser, *texts.parseCalendar, text);
}

std::optional<std::string> convertCulture(std::string_view text, std::string_view from,
                                          std::string_view to) {
    CultureTexts* fromTexts = findCulture(from);
    CultureTexts* toTexts = findCulture(to);
    if (!fromTexts || !toTexts) {
        return std::nullopt;
    }
    if (fromTexts == toTexts) {
        return std::string(text);
    }
    return Conversion(*fromTexts, *toTexts).convert(text);
}

} // namespace engine::text

#pragma once
// Number and date text in the current culture, both ways. Records in the save
// store are built from these texts, so whatever one culture writes it must read
// back, and a text written under another culture must be rejected rather than
// misread (under en-US "12,5" is not 125).
//
// The culture is process-wide state of the (single-threaded) game. Formatters
// are built once per culture and kept, so switching back and forth is cheap and
// formatting a number costs a few microseconds.
#include "engine/clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine::text {

// A BCP 47 name such as "en-US", "de-DE", "ru-RU", "fr-FR" or "sv-SE"; "de_DE"
// is taken as "de-DE". Returns false, and keeps the current culture, when the
// name is malformed or names a language ICU has no data for. Default "en-US".
bool setCulture(std::string_view name);
// The canonical name of the current culture ("de-DE").
const std::string& culture();
// The canonical name of any culture setCulture accepts, without selecting it.
std::optional<std::string> canonicalCulture(std::string_view name);
// The first non-empty one of LC_ALL, LC_NUMERIC and LANG as a culture name
// ("de_DE.UTF-8" gives "de-DE"); "C", "POSIX", unset, and names ICU does not
// know give "en-US".
std::string cultureFromEnvironment();

// Plain decimal: the culture's digits and minus sign, no grouping.
std::string formatInt(int value);
// The general format with at most 7 significant digits: the float's exact value
// rounded once to 7 digits (an exact tie goes to the even digit), trailing
// zeros dropped. With e the decimal exponent of the rounded value, fixed
// notation when -5 < e < 7 ("12.5", "0.0001", "1234567", "100"), else exponent
// notation ("1E+08", "1.5E-05", "1.234568E+07"): "E", a sign, at least two
// digits. The decimal separator and minus sign are the culture's; never
// grouped. -0 gives "0". Infinities and NaN give the culture's symbols ("∞",
// "-∞", "NaN"), which the parsers reject.
std::string formatFloat(float value);

// An optional sign ('+', '-' or the culture's minus), digits, surrounding
// blanks; no grouping, decimals or exponent. nullopt when out of int range.
std::optional<int> parseInt(std::string_view text);
// Culture-aware and strict: the culture's decimal separator, a sign, an exponent
// ("1E+08", "1,5E-05"), surrounding blanks; never a group separator, in any
// culture, so that another culture's decimals are refused rather than read as
// thousands (de-DE "0.125" is not 125). The whole text must be read. Only
// finite results.
std::optional<double> parseDouble(std::string_view text);
// parseDouble narrowed to float; nullopt when its magnitude exceeds the largest
// float (tiny values underflow towards zero as the narrowing does).
std::optional<float> parseFloat(std::string_view text);

// The culture's general date and time: its short date with a four-digit year, a
// blank, its time with seconds (en-US "12/18/2025 3:04:05 PM" with U+202F
// before PM; de-DE "18.12.2025 15:04:05"). Always the Gregorian calendar, like
// the clock. Years 1 to 9999 read back.
std::string formatDateTime(const engine::LocalDateTime& time);
// Strict counterpart of formatDateTime: the whole text, a real date. A plain
// space is accepted where the culture writes a no-break space.
std::optional<engine::LocalDateTime> parseDateTime(std::string_view text);
// The pattern MM/dd/yyyy with "/" standing for the culture's date separator
// (en-US "12/18/2025", de-DE "12.18.2025", sv-SE "12-18-2025"). Time fields
// are ignored.
std::string formatDate(const engine::LocalDateTime& time);
// Strict counterpart of formatDate; the time of the result is 00:00:00.
std::optional<engine::LocalDateTime> parseDate(std::string_view text);

// A stored text rewritten from the number and date texts of culture `from` to
// the same values in culture `to`, for saves that outlive a change of the
// device's language. The whole text is tried first: a date-time or a date
// written exactly as `from` writes them, an int, a float (at most 7 digits in
// the form of formatFloat). Else a text with '|' is converted field by field,
// else one with '/'; anything else stays as it is. Canonical texts map one to
// one, so converting back gives the text again; a number written otherwise
// ("+42", "0.123456789") keeps its value. nullopt when a culture is unknown.
std::optional<std::string> convertCulture(std::string_view text, std::string_view from,
                                          std::string_view to);

} // namespace engine::text

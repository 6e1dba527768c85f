// Number and date text of several cultures: the first byte picks the culture
// (and a second one to convert to), the rest is the text. Whatever parses
// must format and read back to the same value.
#include "engine/text/text.h"
#include "fuzz_support.h"

#include <cmath>

namespace {

const char* const kCultures[] = {"en-US", "de-DE", "fr-FR", "ar-EG", "hi-IN",
                                 "ru-RU", "sv-SE", "fa-IR", "ja-JP"};
constexpr std::size_t kCultureCount = sizeof(kCultures) / sizeof(kCultures[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace text = engine::text;
    fuzz::quietLog();
    if (size < 1) {
        return 0;
    }
    const char* culture = kCultures[data[0] % kCultureCount];
    const char* other = kCultures[(data[0] / kCultureCount) % kCultureCount];
    FUZZ_CHECK(text::setCulture(culture));
    const std::string_view input = fuzz::text(data + 1, size - 1);

    if (auto i = text::parseInt(input)) {
        FUZZ_CHECK(text::parseInt(text::formatInt(*i)) == i);
    }
    if (auto d = text::parseDouble(input)) {
        FUZZ_CHECK(std::isfinite(*d));
    }
    if (auto f = text::parseFloat(input)) {
        FUZZ_CHECK(std::isfinite(*f));
        // What the game writes it must read back (7 digits: close, not exact).
        auto again = text::parseFloat(text::formatFloat(*f));
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(std::fabs(*again - *f) <= std::fabs(*f) * 1e-6f + 1e-38f);
    }
    if (auto t = text::parseDateTime(input)) {
        FUZZ_CHECK(t->isValid());
        FUZZ_CHECK(text::parseDateTime(text::formatDateTime(*t)) == t);
    }
    if (auto t = text::parseDate(input)) {
        FUZZ_CHECK(t->isValid());
        FUZZ_CHECK(text::parseDate(text::formatDate(*t)) == t);
    }
    if (auto converted = text::convertCulture(input, culture, other)) {
        FUZZ_CHECK(text::convertCulture(*converted, other, culture).has_value());
    }
    return 0;
}

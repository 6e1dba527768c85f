/*
 * Turns lists of floats into separator-joined texts and back, with the current culture's number
 * format in both directions. Reading goes in layers: the text is cut into views, the leading
 * fields are parsed, and a rotation is built from four of them. The separator must not occur in
 * the culture's number texts: with ',' under de-DE, "12,5" would split in two.
 */
#include "engine/text/records.h"

#include "engine/text/text.h"

#include <cmath>

namespace engine::records {

std::string joinFloats(const std::vector<float>& values, char separator) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += engine::text::formatFloat(values[i]);
    }
    return out;
}

// The fields are views into the given text, which must outlive them. A separator at the end yields
// a last empty field: "a/" gives "a" and "".
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<std::vector<float>> parseFloats(std::string_view text, char separator,
                                              std::size_t count) {
    const std::vector<std::string_view> fields = split(text, separator);
    // Extra fields are let through and never parsed, so a longer record still reads.
    if (fields.size() < count) {
        return std::nullopt;
    }
    std::vector<float> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<float> v = engine::text::parseFloat(fields[i]);
        if (!v) {
            return std::nullopt;
        }
        out.push_back(*v);
    }
    return out;
}

std::optional<glm::quat> parseRotation(std::string_view text, char separator) {
    const auto q = parseFloats(text, separator, 4);
    if (!q) {
        return std::nullopt;
    }
    // In double: a component near the float limit would overflow the length.
    const double x = (*q)[0], y = (*q)[1], z = (*q)[2], w = (*q)[3];
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(length > 1e-6)) {
        return std::nullopt;
    }
    // The constructor is given w first although the record has it last: "0/0/0/2" has length 2 and
    // becomes w = 1 with x, y and z at 0.
    return glm::quat(static_cast<float>(w / length), static_cast<float>(x / length),
                     static_cast<float>(y / length), static_cast<float>(z / length));
}

} // namespace engine::records

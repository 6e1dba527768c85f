#pragma once
// Stored records: number texts of the current culture joined by a separator.
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::records {

// "12.5/0.05/-3.75" (a decimal comma under cultures that use one).
std::string joinFloats(const std::vector<float>& values, char separator);

// The fields of a record split at the separator ("a/b/c" gives three; an
// empty text gives one empty field).
std::vector<std::string_view> split(std::string_view text, char separator);

// The first count fields as floats; nullopt when the record is short or a
// field does not parse in the current culture.
std::optional<std::vector<float>> parseFloats(std::string_view text, char separator,
                                              std::size_t count);

// A rotation record x/y/z/w, normalised; nullopt when it does not parse or
// is too close to zero length to name a rotation.
std::optional<glm::quat> parseRotation(std::string_view text, char separator);

} // namespace engine::records

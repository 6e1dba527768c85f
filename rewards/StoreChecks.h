#pragma once
// Checks for stored values the reward screens read: a key may hold a value
// of another kind (an old build, a hand-edited save), and the store then
// answers with the default every time; these find such keys so that they can
// be dropped once, with a log line, instead of being misread every frame.
#include <string_view>

namespace rewards {

// The key exists but holds no int.
bool HoldsOtherThanInt(std::string_view key);
// The key exists but holds no text.
bool HoldsOtherThanText(std::string_view key);
// Deletes `key` when it holds another kind than an int (or a text), with a
// log line naming `owner`; true when it did.
bool DropUnlessInt(std::string_view key, std::string_view owner);
bool DropUnlessText(std::string_view key, std::string_view owner);

} // namespace rewards

/*
 * Translates keys and mouse buttons to text and back through two constant tables indexed by enum
 * value. Going to text is a bounds-checked lookup; coming back is a linear search that ignores
 * case. The position in a table is the value itself, so both directions depend on the tables
 * following the order of the enums.
 */
#include "engine/input/key.h"

#include <array>
#include <cctype>

namespace engine {

namespace {

// Must list the names in the order of Key: A is 1, so "A" sits at index 1, and Digit0 is 27, so
// "0" sits at index 27.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None",
    // clang-format off
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Left", "Right", "Up", "Down",
    "Space", "Enter", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp",
    "PageDown",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Equals", "Comma", "Period", "Slash", "Semicolon", "Quote", "LeftBracket",
    "RightBracket", "Backslash", "Backquote", "Back",
    // clang-format on
};

// A name missing from the table would leave the last entry empty.
static_assert(!kKeyNames.back().empty(), "every key needs a name");

constexpr std::array<std::string_view, kMouseButtonCount> kMouseButtonNames = {"left", "right",
                                                                               "middle"};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // can be, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string_view keyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    // Key::Count and anything beyond it fall outside the table and read as "None", which
    // keyFromName does not accept back.
    return i < kKeyNames.size() ? kKeyNames[i] : std::string_view("None");
}

std::optional<Key> keyFromName(std::string_view name) {
    // Key::None is not a key anyone presses; start after it.
    for (std::size_t i = 1; i < kKeyNames.size(); ++i) {
        if (equalsIgnoringCase(kKeyNames[i], name)) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

std::string_view mouseButtonName(MouseButton button) {
    const auto i = static_cast<std::size_t>(button);
    return i < kMouseButtonNames.size() ? kMouseButtonNames[i] : std::string_view("?");
}

std::optional<MouseButton> mouseButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < kMouseButtonNames.size(); ++i) {
        if (equalsIgnoringCase(kMouseButtonNames[i], name)) {
            return static_cast<MouseButton>(i);
        }
    }
    return std::nullopt;
}

} // namespace engine

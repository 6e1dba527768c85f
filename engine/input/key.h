#pragma once
// Keys and mouse buttons, and the names that replays and scene data use for
// them ("W", "7", "Space", "LeftShift", "F3", "Back"; matched without regard to
// case).
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Key : std::uint8_t {
    None,
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Left, Right, Up, Down,
    Space, Enter, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Minus, Equals, Comma, Period, Slash, Semicolon, Quote, LeftBracket, RightBracket,
    Backslash, Backquote,
    Back, // a phone's back button
    // clang-format on
    Count
};
inline constexpr int kKeyCount = static_cast<int>(Key::Count);

enum class MouseButton : std::uint8_t { Left, Right, Middle };
inline constexpr int kMouseButtonCount = 3;

// The canonical name ("A", "0", "Space"); "None" for Key::None.
std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);

std::string_view mouseButtonName(MouseButton button); // "left", "right", "middle"
std::optional<MouseButton> mouseButtonFromName(std::string_view name);

} // namespace engine

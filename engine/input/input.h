#pragma once
// The state of the player's input for the current frame. The input system
// advances it once per frame, before anything else runs, from the events of
// the frame; scripts only read it.
//
// - "Pressed" and "released" flags hold for exactly the frame in which the
//   change happened; "held" holds from the press to the release. A key pressed
//   and released within one frame reads pressed and released, not held.
// - Positions are screen pixels, origin bottom-left, y up (mouse and touches).
// - Touches are listed in id order. A touch is listed with phase Began in the
//   frame its finger went down and Ended in the frame it lifted (then it is
//   gone). A touch never begins and ends in the same frame: a lift (or any
//   later event of that finger) in the frame of its press is carried over to
//   the next frame, so that every tap is seen down for one frame.
// - The first finger (touch 0) also works the left mouse button and moves the
//   mouse position while touchesDriveMouse is on (the default), so scripts that
//   poll the mouse work on a phone. Pointer routing reads the mouse device
//   alone (mouseDevice()), so one finger is never routed twice.
// - Named axes are raw, not smoothed: keys give -1, 0 or 1 (both directions
//   held give 0). An analog feed (a gamepad stick) under the same name is
//   combined by taking whichever of the two is further from 0.
//   "Horizontal": A/Left negative, D/Right positive; "Vertical": S/Down
//   negative, W/Up positive. Named button "Jump": Space, or a fed "Jump".
//   Unknown names read 0 or false and are logged once.
#include "engine/input/input_events.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f}; // movement since the previous frame; 0 in the frame it began
    TouchPhase phase = TouchPhase::Began;
};

// Held, pressed-this-frame and released-this-frame of one key or button.
struct ButtonState {
    bool held = false;
    bool pressed = false;
    bool released = false;

    void down() {
        if (!held) {
            held = true;
            pressed = true;
        }
    }
    void up() {
        if (held) {
            held = false;
            released = true;
        }
    }
    void newFrame() { pressed = released = false; }
};

// The mouse device as it reported itself, without touches.
struct MouseState {
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f}; // movement this frame
    std::array<ButtonState, kMouseButtonCount> buttons{};

    const ButtonState& button(MouseButton b) const { return buttons[static_cast<int>(b)]; }
};

class Input {
public:
    Input();

    // Starts a new frame and applies its events in order.
    void advance(const InputEvents& events);

    // Keys.
    bool keyHeld(Key key) const { return keyState(key).held; }
    bool keyPressed(Key key) const { return keyState(key).pressed; }
    bool keyReleased(Key key) const { return keyState(key).released; }

    // Mouse buttons and position, with touch 0 standing in for the left
    // button while touchesDriveMouse is on.
    bool mouseHeld(MouseButton button) const;
    bool mousePressed(MouseButton button) const;
    bool mouseReleased(MouseButton button) const;
    glm::vec2 mousePosition() const { return m_pointerPosition; }
    glm::vec2 mouseDelta() const { return m_pointerPosition - m_pointerPositionAtFrameStart; }
    glm::vec2 scrollDelta() const { return m_scroll; }
    const MouseState& mouseDevice() const { return m_mouse; }
    bool touchesDriveMouse = true;

    // Touches of this frame, in id order.
    const std::vector<Touch>& touches() const { return m_touches; }
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    const Touch& touch(int index) const;
    const Touch* findTouch(int id) const;
    // Touch events held over to the next frame (see above): a run that ends
    // now would never see them.
    bool hasCarriedEvents() const { return !m_carried.empty(); }

    // Screen size in pixels; 1920x1080 until a source reports one.
    glm::vec2 screenSize() const { return m_screenSize; }
    void setScreenSize(glm::vec2 size) { m_screenSize = size; }

    // Named axes and buttons.
    float getAxis(std::string_view name) const;
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    void bindAxis(std::string name, std::vector<Key> negative, std::vector<Key> positive);
    void bindButton(std::string name, std::vector<Key> keys);

private:
    struct AxisBinding {
        std::vector<Key> negative, positive;
    };
    struct NamedButton {
        std::vector<Key> keys;
        ButtonState fed; // from ButtonDown/ButtonUp events
        bool heldLastFrame = false;
    };

    const ButtonState& keyState(Key key) const { return m_keys[static_cast<int>(key)]; }
    void apply(const InputEvent& e, std::set<int>& carriedTouches);
    bool applyTouch(const InputEvent& e); // false: carry the event to the next frame
    const Touch* touchZero() const;
    bool namedHeld(const NamedButton& b) const;
    const NamedButton* findButton(std::string_view name) const;
    void warnUnknown(std::string_view kind, std::string_view name) const;

    std::array<ButtonState, kKeyCount> m_keys{};
    MouseState m_mouse;
    glm::vec2 m_mouseAtFrameStart{0.f};
    glm::vec2 m_pointerPosition{0.f}; // the device mouse or touch 0, whichever moved last
    glm::vec2 m_pointerPositionAtFrameStart{0.f};
    glm::vec2 m_scroll{0.f};
    std::vector<Touch> m_touches;
    InputEvents m_carried; // touch events held over to the next frame
    glm::vec2 m_screenSize{1920.f, 1080.f};
    std::map<std::string, AxisBinding, std::less<>> m_axes;
    std::map<std::string, float, std::less<>> m_analog;
    std::map<std::string, NamedButton, std::less<>> m_buttons;
    mutable std::set<std::string, std::less<>> m_warned;
};

} // namespace engine

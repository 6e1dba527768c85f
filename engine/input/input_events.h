#pragma once
// What a platform (SDL in the app, a script in tests, a replay file) reports
// about the player's hands, one frame at a time.
//
// Screen coordinates are pixels with the origin at the bottom-left corner of
// the screen and y pointing up; a source whose platform counts from the top
// flips y before it reports.
#include "engine/input/key.h"

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

namespace engine {

enum class InputEventType : std::uint8_t {
    KeyDown,
    KeyUp,
    MouseMove,  // position
    MouseDown,  // button, at the last mouse position
    MouseUp,    // button
    Scroll,     // delta: wheel steps, x right, y away from the player
    TouchDown,  // touchId, position
    TouchMove,  // touchId, position
    TouchUp,    // touchId; the touch ends where it last was
    Axis,       // name, value in -1..1: an analog feed (a gamepad stick) that holds until changed
    ButtonDown, // name: a named button fed by a device other than the keyboard (gamepad A)
    ButtonUp,   // name
    ScreenSize, // size in pixels
};

struct InputEvent {
    InputEventType type = InputEventType::KeyDown;
    Key key = Key::None;
    MouseButton button = MouseButton::Left;
    int touchId = 0;         // 0 and up: the lowest id free when the finger went down
    glm::vec2 position{0.f}; // mouse and touch positions
    glm::vec2 delta{0.f};    // scroll
    glm::vec2 size{0.f};     // screen size
    float value = 0.f;       // axis value
    std::string name;        // axis and button names

    bool operator==(const InputEvent&) const = default;

    static InputEvent keyDown(Key k) { return withKey(InputEventType::KeyDown, k); }
    static InputEvent keyUp(Key k) { return withKey(InputEventType::KeyUp, k); }
    static InputEvent mouseMove(glm::vec2 p) {
        InputEvent e = of(InputEventType::MouseMove);
        e.position = p;
        return e;
    }
    static InputEvent mouseDown(MouseButton b) { return withButton(InputEventType::MouseDown, b); }
    static InputEvent mouseUp(MouseButton b) { return withButton(InputEventType::MouseUp, b); }
    static InputEvent scroll(glm::vec2 d) {
        InputEvent e = of(InputEventType::Scroll);
        e.delta = d;
        return e;
    }
    static InputEvent touchDown(int id, glm::vec2 p) {
        return withTouch(InputEventType::TouchDown, id, p);
    }
    static InputEvent touchMove(int id, glm::vec2 p) {
        return withTouch(InputEventType::TouchMove, id, p);
    }
    static InputEvent touchUp(int id) { return withTouch(InputEventType::TouchUp, id, {}); }
    static InputEvent axis(std::string axisName, float v) {
        InputEvent e = of(InputEventType::Axis);
        e.name = std::move(axisName);
        e.value = v;
        return e;
    }
    static InputEvent buttonDown(std::string buttonName) {
        InputEvent e = of(InputEventType::ButtonDown);
        e.name = std::move(buttonName);
        return e;
    }
    static InputEvent buttonUp(std::string buttonName) {
        InputEvent e = of(InputEventType::ButtonUp);
        e.name = std::move(buttonName);
        return e;
    }
    static InputEvent screenSize(glm::vec2 s) {
        InputEvent e = of(InputEventType::ScreenSize);
        e.size = s;
        return e;
    }

private:
    static InputEvent of(InputEventType t) {
        InputEvent e;
        e.type = t;
        return e;
    }
    static InputEvent withKey(InputEventType t, Key k) {
        InputEvent e = of(t);
        e.key = k;
        return e;
    }
    static InputEvent withButton(InputEventType t, MouseButton b) {
        InputEvent e = of(t);
        e.button = b;
        return e;
    }
    static InputEvent withTouch(InputEventType t, int id, glm::vec2 p) {
        InputEvent e = of(t);
        e.touchId = id;
        e.position = p;
        return e;
    }
};

using InputEvents = std::vector<InputEvent>;

// Where a frame's events come from. poll appends the events of the given
// frame (the runtime's frame count, 0 for the first frame) in the order they
// happened.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(InputEvents& out, long long frame) = 0;
};

// Gives platform finger ids (any 64-bit number) the engine's touch ids: the
// lowest id not in use when the finger goes down, as phones number touches.
class TouchIds {
public:
    int press(long long finger);      // the id of a new finger (or of one already down)
    int release(long long finger);    // its id, now free again; -1 for an unknown finger
    int find(long long finger) const; // -1 when the finger is not down
    int count() const { return static_cast<int>(m_ids.size()); }

private:
    std::map<long long, int> m_ids;
};

} // namespace engine

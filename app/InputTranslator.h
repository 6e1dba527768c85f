#pragma once
// What the desktop's devices report, turned into the engine's input events.
// SdlInput feeds it from SDL's events; it knows no SDL itself, so that its
// rules can be tested on their own:
//
// - Positions arrive in window units with y down and leave as the engine's
//   screen pixels (bottom-left origin, y up) at the drawable's resolution.
// - Fingers become touches numbered from 0 in the order they went down.
// - A game controller's left stick feeds "Horizontal" and "Vertical" (forward
//   positive) with a dead zone, in steps of 0.01 so that a resting stick does
//   not flood a recording; A feeds "Jump".
// - Look mode, while the right button is held or after the look toggle (L)
//   until the toggle or Esc: the platform captures the mouse and its motion
//   is fed as a left-button drag that starts at the look point (on the look
//   field), so the game turns as under a finger on a phone. Meanwhile the
//   real left button is the drag's and Esc and L are not passed on.
// - The back key (a phone's back button) does what Esc does: it leaves look
//   mode first, and otherwise reaches the game.
#include "engine/input/input_events.h"

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>

class InputTranslator {
public:
    // What the translator asks of the platform.
    struct Platform {
        std::function<glm::ivec2()> drawableSize;             // pixels
        std::function<glm::ivec2()> windowSize;               // units mouse events count in
        std::function<void(bool)> captureMouse;               // relative mode on / off
        std::function<glm::vec2()> mousePosition;             // window units, y down
        std::function<glm::vec2(glm::vec2 screen)> lookPoint; // engine pixels
    };
    explicit InputTranslator(Platform platform) : m_platform(std::move(platform)) {}

    void key(engine::Key key, bool down, bool repeat);
    void mouseMotion(glm::vec2 position, glm::vec2 relative);    // window units
    void mouseButton(int button, bool down, glm::vec2 position); // 1 left, 2 middle, 3 right
    void wheel(glm::vec2 steps);
    void fingerDown(long long finger, glm::vec2 normalized); // 0..1 of the window, y down
    void fingerMove(long long finger, glm::vec2 normalized);
    void fingerUp(long long finger);
    void stick(bool horizontal, float raw); // -1..1, SDL's y grows down
    void jumpButton(bool down);
    void controllerRemoved(); // the stick lets go
    void resized() { m_sizeSent = false; }
    void focusLost() { setLook(false, false); }

    bool looking() const { return m_lookHeld || m_lookToggled; }
    // The frame's events, oldest first; the first call (and the first after a
    // resize) starts with the screen size.
    void take(engine::InputEvents& out);

    static constexpr float kStickDeadZone = 0.15f;

private:
    glm::vec2 pixelScale() const;
    glm::vec2 toScreen(glm::vec2 window) const;
    void setLook(bool held, bool toggled);
    void axis(const std::string& name, float value);
    void push(engine::InputEvent e) { m_queue.push_back(std::move(e)); }

    Platform m_platform;
    engine::InputEvents m_queue;
    engine::TouchIds m_touches;
    bool m_sizeSent = false;
    bool m_lookHeld = false, m_lookToggled = false;
    glm::vec2 m_lookPosition{0.f};
    bool m_leftHeld = false;
    bool m_escapeTaken = false;          // Esc went down to leave look mode
    bool m_backTaken = false;            // so did the back key
    std::map<std::string, float> m_axes; // last value fed
};

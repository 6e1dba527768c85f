/*
 * Converts device reports to engine events as they arrive and queues them until take hands the
 * batch over. The mouse, finger and stick calls change their own units first. Look mode is shared
 * by the mouse, key and focus handling; its two flags change only in setLook, which keeps the
 * press and release of the simulated drag paired.
 */
#include "app/InputTranslator.h"

#include <algorithm>
#include <cmath>

using engine::InputEvent;
using engine::Key;
using engine::MouseButton;

namespace {
constexpr float kAxisStep = 0.01f;
} // namespace

// An 800x600 window with a 1600x1200 drawable gives 2 on both axes. A window side of zero gives 1
// instead of a division by zero.
glm::vec2 InputTranslator::pixelScale() const {
    const glm::vec2 drawable(m_platform.drawableSize());
    const glm::vec2 units(m_platform.windowSize());
    return {units.x > 0.f ? drawable.x / units.x : 1.f, units.y > 0.f ? drawable.y / units.y : 1.f};
}

// In that window, y = 100 from the top becomes 1200 - 100 * 2 = 1000 from the bottom.
glm::vec2 InputTranslator::toScreen(glm::vec2 p) const {
    const glm::vec2 s = pixelScale();
    return {p.x * s.x, static_cast<float>(m_platform.drawableSize().y) - p.y * s.y};
}

// Either flag keeps look mode on, so looking() is compared before and after: letting go of the
// right button while the toggle is on sends nothing.
void InputTranslator::setLook(bool held, bool toggled) {
    const bool was = looking();
    m_lookHeld = held;
    m_lookToggled = toggled;
    if (was == looking()) {
        return;
    }
    if (looking()) {
        if (m_leftHeld) { // a drag in progress ends where it is
            push(InputEvent::mouseUp(MouseButton::Left));
            m_leftHeld = false;
        }
        m_platform.captureMouse(true);
        m_lookPosition = m_platform.lookPoint(glm::vec2(m_platform.drawableSize()));
        push(InputEvent::mouseMove(m_lookPosition));
        push(InputEvent::mouseDown(MouseButton::Left));
    } else {
        push(InputEvent::mouseUp(MouseButton::Left));
        m_platform.captureMouse(false);
        push(InputEvent::mouseMove(toScreen(m_platform.mousePosition())));
    }
}

void InputTranslator::key(Key key, bool down, bool repeat) {
    if (repeat || key == Key::None) {
        return;
    }
    if (key == Key::L) {
        if (down) {
            setLook(m_lookHeld, !m_lookToggled);
        }
        return;
    }
    // Releases enter this branch outside look mode too, to find out whether their press was taken.
    // If it was, the release is dropped and the flag cleared; otherwise it goes on to the game.
    if ((key == Key::Escape || key == Key::Back) && (looking() || !down)) {
        // Esc (or back) leaves look mode; its release after that belongs to nobody.
        bool& taken = key == Key::Escape ? m_escapeTaken : m_backTaken;
        if (down) {
            setLook(false, false);
            taken = true;
            return;
        }
        if (taken) {
            taken = false;
            return;
        }
    }
    push(down ? InputEvent::keyDown(key) : InputEvent::keyUp(key));
}

void InputTranslator::mouseMotion(glm::vec2 position, glm::vec2 relative) {
    if (looking()) {
        const glm::vec2 s = pixelScale();
        // The sum is not clamped to the screen, so a turn can go on past its edge.
        m_lookPosition += glm::vec2(relative.x * s.x, -relative.y * s.y);
        push(InputEvent::mouseMove(m_lookPosition));
    } else {
        push(InputEvent::mouseMove(toScreen(position)));
    }
}

void InputTranslator::mouseButton(int button, bool down, glm::vec2 position) {
    if (button == 3) {
        setLook(down, m_lookToggled);
        return;
    }
    if (looking() || (button != 1 && button != 2)) {
        return;
    }
    const MouseButton b = button == 1 ? MouseButton::Left : MouseButton::Middle;
    if (b == MouseButton::Left) {
        if (m_leftHeld == down) {
            return; // e.g. the release of a press that look mode already ended
        }
        m_leftHeld = down;
    }
    push(InputEvent::mouseMove(toScreen(position)));
    push(down ? InputEvent::mouseDown(b) : InputEvent::mouseUp(b));
}

void InputTranslator::wheel(glm::vec2 steps) {
    push(InputEvent::scroll(steps));
}

void InputTranslator::fingerDown(long long finger, glm::vec2 n) {
    const glm::vec2 size(m_platform.drawableSize());
    push(InputEvent::touchDown(m_touches.press(finger), {n.x * size.x, (1.f - n.y) * size.y}));
}

void InputTranslator::fingerMove(long long finger, glm::vec2 n) {
    const glm::vec2 size(m_platform.drawableSize());
    // A negative id means the finger is not being tracked, and its event is dropped.
    if (const int id = m_touches.find(finger); id >= 0) {
        push(InputEvent::touchMove(id, {n.x * size.x, (1.f - n.y) * size.y}));
    }
}

void InputTranslator::fingerUp(long long finger) {
    if (const int id = m_touches.release(finger); id >= 0) {
        push(InputEvent::touchUp(id));
    }
}

void InputTranslator::axis(const std::string& name, float value) {
    // 0.537 and 0.538 both round to 0.54, so the second sends nothing. A new axis starts at 0, so
    // a stick at rest is silent from the start.
    const float stepped = std::round(value / kAxisStep) * kAxisStep;
    auto [it, fresh] = m_axes.try_emplace(name, 0.f);
    if (stepped != it->second) {
        it->second = stepped;
        push(InputEvent::axis(name, stepped));
    }
}

void InputTranslator::stick(bool horizontal, float raw) {
    float v = std::clamp(raw, -1.f, 1.f);
    // Rest jitter reads 0; past the dead zone the stick uses its whole range.
    v = std::abs(v) < kStickDeadZone
            ? 0.f
            : std::copysign((std::abs(v) - kStickDeadZone) / (1.f - kStickDeadZone), v);
    axis(horizontal ? "Horizontal" : "Vertical", horizontal ? v : -v);
}

void InputTranslator::jumpButton(bool down) {
    push(down ? InputEvent::buttonDown("Jump") : InputEvent::buttonUp("Jump"));
}

void InputTranslator::controllerRemoved() {
    axis("Horizontal", 0.f);
    axis("Vertical", 0.f);
}

// Appends to out and keeps what it already holds.
void InputTranslator::take(engine::InputEvents& out) {
    if (!m_sizeSent) {
        out.push_back(InputEvent::screenSize(glm::vec2(m_platform.drawableSize())));
        m_sizeSent = true;
    }
    out.insert(out.end(), std::make_move_iterator(m_queue.begin()),
               std::make_move_iterator(m_queue.end()));
    m_queue.clear();
}

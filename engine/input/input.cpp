#include "engine/input/input.h"

#include "engine/log.h"

#include <algorithm>
#include <cmath>

namespace engine {

Input::Input() {
    bindAxis("Horizontal", {Key::A, Key::Left}, {Key::D, Key::Right});
    bindAxis("Vertical", {Key::S, Key::Down}, {Key::W, Key::Up});
    bindButton("Jump", {Key::Space});
}

void Input::advance(const InputEvents& events) {
    for (ButtonState& k : m_keys) {
        k.newFrame();
    }
    for (ButtonState& b : m_mouse.buttons) {
        b.newFrame();
    }
    m_mouseAtFrameStart = m_mouse.position;
    m_pointerPositionAtFrameStart = m_pointerPosition;
    m_scroll = glm::vec2(0.f);
    for (auto& [name, b] : m_buttons) {
        b.heldLastFrame = namedHeld(b);
        b.fed.newFrame();
    }
    std::erase_if(m_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2(0.f);
    }

    // Carried-over touch events happened before this frame's own.
    InputEvents carried;
    carried.swap(m_carried);
    std::set<int> carriedTouches;
    for (const InputEvent& e : carried) {
        apply(e, carriedTouches);
    }
    for (const InputEvent& e : events) {
        apply(e, carriedTouches);
    }
    m_mouse.delta = m_mouse.position - m_mouseAtFrameStart;
}

void Input::apply(const InputEvent& e, std::set<int>& carriedTouches) {
    switch (e.type) {
    case InputEventType::KeyDown:
        if (e.key != Key::None && e.key != Key::Count) {
            m_keys[static_cast<int>(e.key)].down();
        }
        break;
    case InputEventType::KeyUp:
        if (e.key != Key::None && e.key != Key::Count) {
            m_keys[static_cast<int>(e.key)].up();
        }
        break;
    case InputEventType::MouseMove:
        m_mouse.position = e.position;
        m_pointerPosition = e.position;
        break;
    case InputEventType::MouseDown:
        m_mouse.buttons[static_cast<int>(e.button)].down();
        break;
    case InputEventType::MouseUp:
        m_mouse.buttons[static_cast<int>(e.button)].up();
        break;
    case InputEventType::Scroll:
        m_scroll += e.delta;
        break;
    case InputEventType::TouchDown:
    case InputEventType::TouchMove:
    case InputEventType::TouchUp:
        // Once one event of a finger waits for the next frame, its later
        // events wait behind it so that their order holds.
        if (carriedTouches.contains(e.touchId) || !applyTouch(e)) {
            carriedTouches.insert(e.touchId);
            m_carried.push_back(e);
        }
        break;
    case InputEventType::Axis:
        m_analog[e.name] = std::isnan(e.value) ? 0.f : std::clamp(e.value, -1.f, 1.f);
        break;
    case InputEventType::ButtonDown:
        m_buttons[e.name].fed.down();
        break;
    case InputEventType::ButtonUp:
        m_buttons[e.name].fed.up();
        break;
    case InputEventType::ScreenSize:
        if (e.size.x > 0.f && e.size.y > 0.f) {
            m_screenSize = e.size;
        }
        break;
    }
}

bool Input::applyTouch(const InputEvent& e) {
    auto it = std::find_if(m_touches.begin(), m_touches.end(),
                           [&](const Touch& t) { return t.id == e.touchId; });
    const bool drivesPointer = touchesDriveMouse && e.touchId == 0;
    switch (e.type) {
    case InputEventType::TouchDown:
        if (it == m_touches.end()) {
            auto at = std::find_if(m_touches.begin(), m_touches.end(),
                                   [&](const Touch& t) { return t.id > e.touchId; });
            m_touches.insert(at, Touch{e.touchId, e.position, glm::vec2(0.f), TouchPhase::Began});
            if (drivesPointer) {
                m_pointerPosition = e.position;
            }
            return true;
        }
        if (it->phase == TouchPhase::Ended) {
            return false; // a new finger under an id that lifted this frame
        }
        [[fallthrough]]; // a repeated press of a finger that is down: a move
    case InputEventType::TouchMove:
        if (it == m_touches.end() || it->phase == TouchPhase::Ended) {
            return true; // nothing is down under that id; ignore
        }
        if (it->phase != TouchPhase::Began && e.position != it->position) {
            it->delta += e.position - it->position;
            it->phase = TouchPhase::Moved;
        }
        it->position = e.position;
        if (drivesPointer) {
            m_pointerPosition = e.position;
        }
        return true;
    case InputEventType::TouchUp:
        if (it == m_touches.end() || it->phase == TouchPhase::Ended) {
            return true;
        }
        if (it->phase == TouchPhase::Began) {
            return false; // seen down for one frame first
        }
        it->phase = TouchPhase::Ended;
        return true;
    default:
        return true;
    }
}

const Touch& Input::touch(int index) const {
    static const Touch none{-1, glm::vec2(0.f), glm::vec2(0.f), TouchPhase::Ended};
    if (index < 0 || index >= touchCount()) {
        return none;
    }
    return m_touches[static_cast<std::size_t>(index)];
}

const Touch* Input::findTouch(int id) const {
    for (const Touch& t : m_touches) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

const Touch* Input::touchZero() const {
    return touchesDriveMouse ? findTouch(0) : nullptr;
}

bool Input::mouseHeld(MouseButton button) const {
    if (m_mouse.button(button).held) {
        return true;
    }
    const Touch* t = button == MouseButton::Left ? touchZero() : nullptr;
    return t && t->phase != TouchPhase::Ended;
}

bool Input::mousePressed(MouseButton button) const {
    if (m_mouse.button(button).pressed) {
        return true;
    }
    const Touch* t = button == MouseButton::Left ? touchZero() : nullptr;
    return t && t->phase == TouchPhase::Began;
}

bool Input::mouseReleased(MouseButton button) const {
    if (m_mouse.button(button).released) {
        return true;
    }
    const Touch* t = button == MouseButton::Left ? touchZero() : nullptr;
    return t && t->phase == TouchPhase::Ended;
}

float Input::getAxis(std::string_view name) const {
    auto binding = m_axes.find(name);
    auto analog = m_analog.find(name);
    if (binding == m_axes.end() && analog == m_analog.end()) {
        warnUnknown("axis", name);
        return 0.f;
    }
    float digital = 0.f;
    if (binding != m_axes.end()) {
        auto anyHeld = [&](const std::vector<Key>& keys) {
            return std::any_of(keys.begin(), keys.end(), [&](Key k) { return keyHeld(k); });
        };
        digital = (anyHeld(binding->second.positive) ? 1.f : 0.f) -
                  (anyHeld(binding->second.negative) ? 1.f : 0.f);
    }
    const float fed = analog == m_analog.end() ? 0.f : analog->second;
    return std::abs(fed) > std::abs(digital) ? fed : digital;
}

bool Input::namedHeld(const NamedButton& b) const {
    return b.fed.held ||
           std::any_of(b.keys.begin(), b.keys.end(), [&](Key k) { return keyHeld(k); });
}

const Input::NamedButton* Input::findButton(std::string_view name) const {
    auto it = m_buttons.find(name);
    if (it == m_buttons.end()) {
        warnUnknown("button", name);
        return nullptr;
    }
    return &it->second;
}

bool Input::getButton(std::string_view name) const {
    const NamedButton* b = findButton(name);
    return b && namedHeld(*b);
}

bool Input::getButtonDown(std::string_view name) const {
    const NamedButton* b = findButton(name);
    if (!b || b->heldLastFrame) {
        return false; // another of its keys already held it
    }
    return b->fed.pressed ||
           std::any_of(b->keys.begin(), b->keys.end(), [&](Key k) { return keyPressed(k); });
}

bool Input::getButtonUp(std::string_view name) const {
    const NamedButton* b = findButton(name);
    if (!b || namedHeld(*b)) {
        return false; // another of its keys still holds it
    }
    return b->fed.released ||
           std::any_of(b->keys.begin(), b->keys.end(), [&](Key k) { return keyReleased(k); });
}

void Input::bindAxis(std::string name, std::vector<Key> negative, std::vector<Key> positive) {
    m_axes[std::move(name)] = AxisBinding{std::move(negative), std::move(positive)};
}

void Input::bindButton(std::string name, std::vector<Key> keys) {
    m_buttons[std::move(name)].keys = std::move(keys);
}

void Input::warnUnknown(std::string_view kind, std::string_view name) const {
    std::string key = std::string(kind) + ":" + std::string(name);
    if (m_warned.insert(std::move(key)).second) {
        logWarning("input: no " + std::string(kind) + " named '" + std::string(name) + "'");
    }
}

int TouchIds::press(long long finger) {
    if (auto it = m_ids.find(finger); it != m_ids.end()) {
        return it->second;
    }
    std::set<int> used;
    for (const auto& [f, id] : m_ids) {
        used.insert(id);
    }
    int id = 0;
    while (used.contains(id)) {
        ++id;
    }
    m_ids[finger] = id;
    return id;
}

int TouchIds::release(long long finger) {
    auto it = m_ids.find(finger);
    if (it == m_ids.end()) {
        return -1;
    }
    const int id = it->second;
    m_ids.erase(it);
    return id;
}

int TouchIds::find(long long finger) const {
    auto it = m_ids.find(finger);
    return it == m_ids.end() ? -1 : it->second;
}

} // namespace engine

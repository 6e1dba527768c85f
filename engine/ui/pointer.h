#pragma once
// Pointer events of the interface and the handler interfaces through which
// scripts receive them: a script derives from the ones it wants.
//
// Pointer ids: touches 0 and up (their touch ids); the mouse buttons -1 left,
// -2 right, -3 middle.
#include "engine/input/key.h"

#include <glm/glm.hpp>

namespace engine {

class Camera;

inline constexpr int kLeftMousePointer = -1;
inline constexpr int kRightMousePointer = -2;
inline constexpr int kMiddleMousePointer = -3;
inline constexpr int mousePointerId(MouseButton b) {
    return -1 - static_cast<int>(b);
}
// Touches and the left mouse button: the pointers that work buttons, sliders
// and scrolling.
inline constexpr bool isPrimaryPointer(int pointerId) {
    return pointerId >= kLeftMousePointer;
}

struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0.f};      // screen pixels, origin bottom-left, y up
    glm::vec2 pressPosition{0.f}; // where the press began
    glm::vec2 delta{0.f};         // movement since the previous frame, pixels
    glm::vec2 scrollDelta{0.f};   // wheel steps (scroll events only)
    // The camera of the press, for mapping screen points into an element's
    // plane; null for screen-space canvases, the only kind there is.
    const Camera* camera = nullptr;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& event) = 0;
};

// Gets the release of a press it got, wherever the pointer is by then.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& event) = 0;
};

// Gets every frame in which a pointer that pressed it moved, until the release.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(const PointerEvent& event) = 0;
};

// A press and a release over the same element.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& event) = 0;
};

// The mouse wheel over the element.
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void onScroll(const PointerEvent& event) = 0;
};

} // namespace engine

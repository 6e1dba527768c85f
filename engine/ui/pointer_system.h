#pragma once
// Pointer routing: turns the frame's touches and mouse buttons into pointer
// events of the interface (the frame's pointer-events step).
//
// - A press goes to the front-most pointer target under the pointer (see
//   raycastUi). Each kind of handler (down, up, drag, click) is looked for on
//   that element, then on its nearest ancestor that has one, and fixed at the
//   press. A target with no handler anywhere above it still takes the press:
//   it covers whatever lies behind it.
// - Drags (every frame the pointer moved while pressed) and the release go to
//   the handlers fixed at the press, wherever the pointer is by then. A click
//   follows the release when the front-most target under the pointer is then
//   the click handler's element or inside it, unless the press dragged some
//   other element meanwhile (a list scrolled by a finger on one of its rows).
// - Handlers that are switched off, or whose object is hidden or awaiting
//   destruction, get nothing.
// - Each touch and each mouse button is a pointer of its own: touches by
//   their ids, then the mouse buttons (-1 left, -2 right, -3 middle), each
//   routed independently. The mouse here is the device alone; touch 0 standing
//   in for the mouse is for scripts that poll it.
// - The mouse wheel goes to the nearest scroll handler above the front-most
//   target under the mouse.
#include "engine/scene/ref.h"
#include "engine/scene/runtime.h"

#include <glm/glm.hpp>
#include <map>

namespace engine {

class GameObject;

class PointerSystem : public FrameSystem {
public:
    void pointerEvents(Runtime& runtime) override;

    // The element a pointer pressed (the front-most target under it), while
    // the press lasts; null otherwise.
    GameObject* pressedObject(int pointerId) const;

private:
    struct Press {
        Ref<GameObject> hit, down, up, drag, click;
        glm::vec2 pressPosition{0.f};
        glm::vec2 lastPosition{0.f};
    };

    void press(Scene& scene, int id, glm::vec2 position);
    void drag(int id, glm::vec2 position, glm::vec2 delta);
    void release(Scene& scene, int id, glm::vec2 position, glm::vec2 delta);

    std::map<int, Press> m_presses;
};

} // namespace engine

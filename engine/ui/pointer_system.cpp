/*
 * Routes the frame's touches, mouse buttons and wheel to handler components on interface objects.
 * pointerEvents turns the input into press, drag and release calls, one pointer at a time. A press
 * records its targets in m_presses under the pointer id; drag and release look them up there, and
 * do nothing for an id that has no entry. All three finish with the table before they call a
 * handler, so a handler that asks pressedObject sees the press already recorded on down and
 * already gone on up and click.
 */
#include "engine/ui/pointer_system.h"

#include "engine/scene/game_object.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_tree.h"

#include <vector>

namespace engine {

namespace {

// Handler interfaces do not derive from Component, so a cross-cast is needed to ask whether the
// script is switched on. The result holds Refs so that deliver can test each one again after
// earlier handlers have run.
template <class H> std::vector<Ref<Component>> handlersOn(const GameObject& o) {
    std::vector<Ref<Component>> out;
    for (H* h : o.getComponents<H>()) {
        auto* c = dynamic_cast<Component*>(h);
        // An object awaiting destruction is still there, but takes no steps.
        if (c && c->isActiveAndEnabled() && !o.destroyPending()) {
            out.emplace_back(c);
        }
    }
    return out;
}

// Begins with the object itself. An object whose handlers of this kind are all switched off is
// passed over, so with a disabled inner list the drag goes to an enabled list around it.
template <class H> GameObject* nearestWith(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent()) {
        if (!handlersOn<H>(*o).empty()) {
            return o;
        }
    }
    return nullptr;
}

// Handlers are gathered first: one of them may add components to the object.
template <class H, class Call> void deliver(const Ref<GameObject>& target, Call call) {
    GameObject* o = target.get();
    if (!o) {
        return;
    }
    for (const Ref<Component>& c : handlersOn<H>(*o)) {
        // Checked again here because a handler earlier in the list may have switched off or
        // destroyed this one.
        if (c && c->isActiveAndEnabled() && !o->destroyPending()) {
            call(*dynamic_cast<H*>(c.get()));
        }
    }
}

} // namespace

// A press that hit nothing is recorded too, with a null hit, so null does not prove that the
// pointer is up.
GameObject* PointerSystem::pressedObject(int pointerId) const {
    auto it = m_presses.find(pointerId);
    return it == m_presses.end() ? nullptr : it->second.hit.get();
}

void PointerSystem::pointerEvents(Runtime& runtime) {
    const Input& in = runtime.input;
    Scene& scene = runtime.scene;

    const std::vector<Touch> touches = in.touches();
    for (const Touch& t : touches) {
        switch (t.phase) {
        case TouchPhase::Began:
            // The id starts again while its old press is still recorded. Letting go at the last
            // known position gives the old up handlers their call; otherwise the new press would
            // overwrite the entry and they would never hear of it.
            if (m_presses.contains(t.id)) {
                release(scene, t.id, m_presses[t.id].lastPosition, glm::vec2(0.f));
            }
            press(scene, t.id, t.position);
            break;
        case TouchPhase::Moved:
            drag(t.id, t.position, t.delta);
            break;
        case TouchPhase::Ended:
            // Movement in the touch's last frame is delivered as a drag first, so drag handlers
            // reach the final position before the release.
            if (t.delta != glm::vec2(0.f)) {
                drag(t.id, t.position, t.delta);
            }
            release(scene, t.id, t.position, t.delta);
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
    // A touch that vanished without ending (the input was reset) lets go.
    std::vector<int> lost;
    // Ids are collected first because release erases from the map being walked. Negative ids are
    // mouse buttons, which the loop below handles.
    for (const auto& [id, p] : m_presses) {
        if (id >= 0 && !in.findTouch(id)) {
            lost.push_back(id);
        }
    }
    for (int id : lost) {
        release(scene, id, m_presses[id].lastPosition, glm::vec2(0.f));
    }

    const MouseState& mouse = in.mouseDevice();
    for (int b = 0; b < kMouseButtonCount; ++b) {
        const int id = mousePointerId(static_cast<MouseButton>(b));
        const ButtonState& s = mouse.buttons[static_cast<std::size_t>(b)];
        // The old press is settled before a new one is looked at. A button that went up and down
        // again within one frame thus gives a release followed by a press, not an overwritten
        // entry.
        if (m_presses.contains(id)) {
            if (mouse.delta != glm::vec2(0.f) && (s.held || s.released)) {
                drag(id, mouse.position, mouse.delta);
            }
            // Testing held as well ends a press whose button is up although no release was
            // reported for it.
            if (s.released || !s.held) {
                release(scene, id, mouse.position, mouse.delta);
            }
        }
        if (s.pressed) {
            press(scene, id, mouse.position);
            if (!s.held) { // pressed and released within the frame
                release(scene, id, mouse.position, glm::vec2(0.f));
            }
        }
    }

    if (in.scrollDelta() != glm::vec2(0.f)) {
        const std::vector<GameObject*> hits = raycastUi(scene, mouse.position);
        if (!hits.empty()) {
            // The wheel needs no press, so its target is looked up afresh each time. The event
            // carries the left mouse button's id, which isPrimaryPointer accepts.
            Ref<GameObject> target = nearestWith<ScrollHandler>(hits.front());
            PointerEvent e;
            e.pointerId = kLeftMousePointer;
            e.position = e.pressPosition = mouse.position;
            e.scrollDelta = in.scrollDelta();
            deliver<ScrollHandler>(target, [&](ScrollHandler& h) { h.onScroll(e); });
        }
    }
}

// The four handler targets are found separately and may differ: for a button inside a list, click
// can be the button while drag is the list.
void PointerSystem::press(Scene& scene, int id, glm::vec2 position) {
    Press p;
    p.pressPosition = p.lastPosition = position;
    const std::vector<GameObject*> hits = raycastUi(scene, position);
    if (!hits.empty()) {
        GameObject* hit = hits.front();
        p.hit = hit;
        p.down = nearestWith<PointerDownHandler>(hit);
        p.up = nearestWith<PointerUpHandler>(hit);
        p.drag = nearestWith<DragHandler>(hit);
        p.click = nearestWith<PointerClickHandler>(hit);
    }
    // Copied out because p is moved into the table on the next line, and because a handler may
    // change the table while deliver runs.
    const Ref<GameObject> down = p.down;
    m_presses[id] = std::move(p);

    PointerEvent e;
    e.pointerId = id;
    e.position = e.pressPosition = position;
    deliver<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void PointerSystem::drag(int id, glm::vec2 position, glm::vec2 delta) {
    auto it = m_presses.find(id);
    if (it == m_presses.end()) {
        return;
    }
    it->second.lastPosition = position;
    PointerEvent e;
    e.pointerId = id;
    e.position = position;
    e.pressPosition = it->second.pressPosition;
    e.delta = delta;
    const Ref<GameObject> target = it->second.drag;
    // There is no minimum distance: the first movement already gives up the click. When the same
    // object takes both drag and click, or nothing takes the drag, the click survives.
    if (target && target != it->second.click) {
        it->second.click = nullptr; // dragging a list by one of its buttons is no click
    }
    deliver<DragHandler>(target, [&](DragHandler& h) { h.onDrag(e); });
}

void PointerSystem::release(Scene& scene, int id, glm::vec2 position, glm::vec2 delta) {
    auto it = m_presses.find(id);
    if (it == m_presses.end()) {
        return;
    }
    const Press p = std::move(it->second);
    m_presses.erase(it);

    PointerEvent e;
    e.pointerId = id;
    e.position = position;
    e.pressPosition = p.pressPosition;
    e.delta = delta;
    deliver<PointerUpHandler>(p.up, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    if (GameObject* clickTarget = p.click.get()) {
        // Looked up after the up handlers have run, so anything they hid or moved counts in
        // deciding the click.
        const std::vector<GameObject*> hits = raycastUi(scene, position);
        if (!hits.empty() && hits.front()->isChildOf(clickTarget)) {
            deliver<PointerClickHandler>(p.click,
                                         [&](PointerClickHandler& h) { h.onPointerClick(e); });
        }
    }
}

} // namespace engine

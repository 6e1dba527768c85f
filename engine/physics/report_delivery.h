#pragma once
// Handing reports to the listeners on an object; used inside engine/physics.
#include "engine/physics/collider.h"
#include "engine/physics/physics_listener.h"
#include "engine/scene/game_object.h"

#include <vector>

namespace engine::physics_detail {

// Whether c is still on its object, not on its way out. Components leave
// their objects only at the frame's end, so within a delivery the flag says it.
inline bool kept(const Component* c) {
    return !c->destroyPending();
}

// Reports pass only between colliders still in the world, neither they nor
// their objects on their way out.
inline bool live(const Collider* c) {
    return c && c->inWorld() && !c->gameObject().destroyPending() && kept(c);
}

// Calls `call` on each shown, enabled listener on `target` while both
// colliders stay live; listeners may hide, destroy or move anything. The
// callers have checked both colliders; only a call can change that, so the
// checks are repeated after calls only.
template <class Fn> void deliver(GameObject& target, Collider& self, Collider& other, Fn&& call) {
    // Those on the object now: listeners may add components, which do not
    // hear of this. Objects hold few, so the copy mostly stays on the stack.
    const auto& list = target.components();
    constexpr std::size_t kOnStack = 16;
    Component* onStack[kOnStack];
    std::vector<Component*> onHeap;
    Component** components = onStack;
    if (list.size() > kOnStack) {
        onHeap.resize(list.size());
        components = onHeap.data();
    }
    std::size_t count = 0;
    for (const auto& c : list) {
        if (!c->destroyPending()) {
            components[count++] = c.get();
        }
    }
    bool called = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        auto* listener = dynamic_cast<PhysicsListener*>(c);
        if (!listener) {
            continue;
        }
        if (called && (!live(&self) || !live(&other) || !kept(c))) {
            // An earlier listener may have removed this one, or a collider.
            if (!live(&self) || !live(&other)) {
                return;
            }
            continue;
        }
        if (!c->isActiveAndEnabled()) {
            continue;
        }
        call(*listener);
        called = true;
    }
}

} // namespace engine::physics_detail

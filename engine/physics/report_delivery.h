#pragma once
// Handing reports to the listeners on an object; used inside engine/physics.
#include "engine/physics/collider.h"
#include "engine/physics/physics_listener.h"
#include "engine/scene/game_object.h"

#include <algorithm>
#include <vector>

namespace engine::physics_detail {

// Reports pass only between colliders still in the world, neither they nor
// their objects on their way out.
inline bool live(const Collider* c) {
    if (!c || !c->inWorld() || c->gameObject().destroyPending()) {
        return false;
    }
    const std::vector<Collider*> kept = c->gameObject().getComponents<Collider>();
    return std::find(kept.begin(), kept.end(), c) != kept.end();
}

// Calls `call` on each shown, enabled listener on `target` while both
// colliders stay live; listeners may hide, destroy or move anything.
template <class Fn> void deliver(GameObject& target, Collider& self, Collider& other, Fn&& call) {
    const std::vector<Component*> components = target.getComponents<Component>();
    for (Component* c : components) {
        if (!live(&self) || !live(&other)) {
            return;
        }
        auto* listener = dynamic_cast<PhysicsListener*>(c);
        if (!listener || !c->isActiveAndEnabled()) {
            continue;
        }
        // An earlier listener may have removed this one.
        const std::vector<Component*> now = target.getComponents<Component>();
        if (std::find(now.begin(), now.end(), c) == now.end()) {
            continue;
        }
        call(*listener);
    }
}

} // namespace engine::physics_detail

/*
 * Gives the world box a modifier cuts out of the navigation mesh: its collider's bounds, or the
 * box around its own eight transformed corners.
 */
#include "engine/navigation/nav_modifier.h"

#include "engine/physics/collider.h"
#include "engine/scene/fields.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

#include <algorithm>

namespace engine {

Bounds NavMeshModifier::volume() const {
    if (!useBox) {
        if (const Collider* c = gameObject().getComponent<Collider>()) {
            return c->bounds();
        }
    }
    const glm::mat4 m = transform().localToWorld();
    const glm::vec3 h = size * 0.5f;
    // Starts inside out, so the first corner sets both ends.
    Bounds b{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the signs: i = 5 is +x, -y, +z.
        const glm::vec3 corner =
            center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.f));
        b.min = glm::min(b.min, w);
        b.max = glm::max(b.max, w);
    }
    return b;
}

void NavMeshModifier::fields(FieldVisitor& v) {
    v.field("notWalkable", notWalkable);
    v.field("useBox", useBox);
    v.field("center", center);
    v.field("size", size);
}

} // namespace engine

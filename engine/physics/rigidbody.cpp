#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/fields.h"

namespace engine {

// The Bullet-facing parts (velocity, impulses) live in physics_shapes.cpp.

Rigidbody::~Rigidbody() {
    // Only reached when the scene skipped onDisable; the object is going.
    if (m_world) {
        m_world->detach(*this, false);
    }
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) {
        w->attach(*this);
    }
}

void Rigidbody::onDisable() {
    if (m_world) {
        m_world->detach(*this);
    }
}

void Rigidbody::onDestroy() {
    onDisable();
}

void Rigidbody::fields(FieldVisitor& v) {
    v.field("mass", mass);
    v.field("isKinematic", isKinematic);
    v.field("useGravity", useGravity);
}

} // namespace engine

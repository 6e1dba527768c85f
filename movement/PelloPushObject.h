#pragma once
// Pushes rigid bodies that the capsule runs into.
#include "engine/physics/physics_listener.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace Pello {

class PelloMovement;

class PelloPushObject : public engine::Script<PelloPushObject>, public engine::PhysicsListener {
public:
    float forcePush = 0.5f; // impulse per unit of the body's velocity
    engine::Ref<PelloMovement> controller;

    void start() override;
    void fields(engine::FieldVisitor& v) override { v.field("forcePush", forcePush); }
    void onControllerColliderHit(const engine::ControllerHit& hit) override;
};

} // namespace Pello

#pragma once
// A place that kills: any contact of the player with it sets health to 0.
#include "engine/physics/physics_listener.h"
#include "engine/scene/component.h"

class DEADZONE : public engine::Script<DEADZONE>, public engine::PhysicsListener {
public:
    void onCollisionEnter(const engine::Collision& c) override;
    void onCollisionStay(const engine::Collision& c) override { Touch(c); }

private:
    void Touch(const engine::Collision& c);
};

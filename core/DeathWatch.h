#pragma once
// Shows the death panel once the player's health is gone and holds the world
// still while it is up; the cure and the restart on the panel bring normal
// speed back.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

class DeathWatch : public engine::Script<DeathWatch> {
public:
    engine::Ref<engine::GameObject> panel; // the death panel

    void fields(engine::FieldVisitor& v) override { v.field("panel", panel); }
    void update() override;
};

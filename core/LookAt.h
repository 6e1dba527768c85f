#pragma once
// Keeps this object facing the player (labels and bars above world objects).
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

class LookAt : public engine::Script<LookAt> {
public:
    engine::Ref<engine::GameObject> player; // the player's transform

    void fields(engine::FieldVisitor& v) override { v.field("player", player); }
    void update() override;
};

#pragma once
// A simple swimmer with its own sinking and a swim-up button, driven by the
// keyboard or gamepad axes.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>

namespace engine {
class CharacterController;
}

class PlayerWaterMove;

class MoveInWater : public engine::Script<MoveInWater> {
public:
    float speed = 5.f;     // horizontal, at full axis input
    float jumpSpeed = 6.f; // upward while the swim-up button is held
    float gravity = 40.f;  // sinking rate
    glm::vec3 moveDirection{0.f};
    engine::Ref<engine::CharacterController> controller;
    engine::Ref<PlayerWaterMove> pw;

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;
};

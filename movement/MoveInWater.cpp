/*
 * Moves a character controller by the input axes, turned by the object's rotation, with swimming
 * up and sinking added to the vertical speed.
 */
#include "movement/MoveInWater.h"

#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "movement/PlayerWaterMove.h"

void MoveInWater::fields(engine::FieldVisitor& v) {
    v.field("speed", speed);
    v.field("jumpSpeed", jumpSpeed);
    v.field("gravity", gravity);
    v.field("pw", pw);
}

void MoveInWater::start() {
    controller = gameObject().getComponent<engine::CharacterController>();
}

void MoveInWater::update() {
    const engine::Input& in = engine::input();
    const float dt = engine::time().deltaTime;
    moveDirection = transform().rotation() *
                    glm::vec3(in.getAxis("Horizontal"), 0.f, in.getAxis("Vertical")) * speed;
    if (pw && pw->hit.distance > 0.1f && in.getButton("Jump")) {
        // Replaces the vertical speed instead of adding to it. With the default values and a frame
        // of 0.02 s, 6 - 40 * 0.02 leaves 5.2 upward.
        moveDirection.y = jumpSpeed;
    }
    // Rebuilt every frame, so the sinking never builds up.
    moveDirection.y -= gravity * dt;
    if (controller) {
        controller->move(moveDirection * dt);
    }
}

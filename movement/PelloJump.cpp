#include "movement/PelloJump.h"

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "movement/PelloMovement.h"

namespace Pello {

void PelloJump::start() {
    controller = gameObject().getComponent<PelloMovement>();
}

void PelloJump::update() {
    if (engine::input().getButtonDown("Jump")) {
        Jump();
    }
}

void PelloJump::Jump() {
    if (!controller || !controller->enabled() || controller->inWater ||
        !controller->GetCharacterController() ||
        !controller->GetCharacterController()->isGrounded()) {
        return;
    }
    if (controller->moveCondition != MoveConditions::Jump) {
        controller->ChangeMoveCondition(MoveConditions::Jump);
    }
    // The movement step takes off with the frame's time, so a jump is the
    // same at every frame rate (moving here as well would add a step).
    controller->moveDiraction.y = jumpForce;
    controller->takeOff = true;
    engine::audio().play("jump", 0.8f);
}

} // namespace Pello

/*
 * Drives the camera's animator from the player's movement condition. Changes arrive through the
 * listener registered in start; they set a blend target that update eases towards, or play a
 * single animation. The two share fallTime: Fall starts it, update lengthens it each frame, and
 * Fell compares it with timeToFallAnimation and clears it.
 */
#include "movement/PelloCameraAnimation.h"

#include "engine/animation/animator.h"
#include "engine/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "movement/PelloMovement.h"

namespace Pello {

void PelloCameraAnimation::fields(engine::FieldVisitor& v) {
    v.field("changeAnimationSpeed", changeAnimationSpeed);
    v.field("timeToFallAnimation", timeToFallAnimation);
    v.field("controller", controller);
    v.field("move", move);
    v.field("jump", jump);
    v.field("fell", fell);
}

void PelloCameraAnimation::start() {
    cameraAnimator = gameObject().getComponent<engine::Animator>();
    if (controller) {
        engine::Ref<PelloCameraAnimation> self = this;
        controller->AddMoveConditionListener([self](MoveConditions c) {
            if (self) {
                self->MoveAnimation(c);
            }
        });
    }
    fallTime = 0.f;
}

void PelloCameraAnimation::update() {
    const float dt = engine::time().deltaTime;
    // The clamp keeps a long frame from overshooting. At a speed of 5, a frame of 0.1 s closes
    // half the gap, while 0.3 s would give 1.5 and is held at 1, landing on the target.
    currentBlendAnimation +=
        (blendAnimation - currentBlendAnimation) * engine::clamp01(dt * changeAnimationSpeed);
    if (cameraAnimator) {
        cameraAnimator->setFloat(move, currentBlendAnimation);
    }
    // Zero means no fall is being timed, so this only lengthens one already begun.
    if (fallTime > 0.f) {
        fallTime += dt;
    }
    // A fall that ends in water or on a ladder is over: the next landing,
    // a hop out of the water or off a ladder, is no hard one.
    if (controller && (controller->inWater || controller->moveCondition == MoveConditions::Climb)) {
        fallTime = 0.f;
    }
}

void PelloCameraAnimation::MoveAnimation(MoveConditions moveCondition) {
    switch (moveCondition) {
    case MoveConditions::Idle:
        blendAnimation = 0.f;
        break;
    case MoveConditions::Climb:
        blendAnimation = 0.f;
        fallTime = 0.f;
        break;
    case MoveConditions::Walk:
        blendAnimation = 0.5f;
        break;
    case MoveConditions::Run:
        blendAnimation = 1.f;
        break;
    case MoveConditions::Jump:
        if (cameraAnimator) {
            cameraAnimator->play(jump);
        }
        break;
    case MoveConditions::Fell:
        // A landing after a shorter fall plays nothing, yet the time is cleared all the same.
        if (fallTime >= timeToFallAnimation && cameraAnimator) {
            cameraAnimator->play(fell);
        }
        fallTime = 0.f;
        break;
    case MoveConditions::Fall:
        // This first amount makes fallTime positive, which is what lets update go on counting.
        fallTime += engine::time().deltaTime;
        break;
    }
}

} // namespace Pello

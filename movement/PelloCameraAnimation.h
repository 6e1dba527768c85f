#pragma once
// Plays the camera's motion from the movement condition: a bob blended from
// standing to walking to running, a jump, and a hard landing.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "movement/MoveConditions.h"

#include <string>

namespace engine {
class Animator;
}

namespace Pello {

class PelloMovement;

class PelloCameraAnimation : public engine::Script<PelloCameraAnimation> {
public:
    float changeAnimationSpeed = 4.f; // per second
    float timeToFallAnimation = 0.5f; // seconds in the air before a landing shows
    engine::Ref<PelloMovement> controller;
    std::string move = "Move";
    std::string jump = "Jump";
    std::string fell = "Fell";
    float blendAnimation = 0.f; // target: 0 standing, 0.5 walking, 1 running
    float currentBlendAnimation = 0.f;
    float fallTime = 0.f;
    engine::Ref<engine::Animator> cameraAnimator;

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void MoveAnimation(MoveConditions moveCondition);
};

} // namespace Pello

#include "movement/PelloLadderMovement.h"

#include "engine/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "movement/PelloMovement.h"
#include "movement/TouchField.h"

#include <algorithm>
#include <cmath>

namespace Pello {

void PelloLadderMovement::fields(engine::FieldVisitor& v) {
    v.field("normalizationSpeed", normalizationSpeed);
    v.field("climbSpeed", climbSpeed);
}

void PelloLadderMovement::awake() {
    controller = gameObject().getComponent<PelloMovement>();
}

// Off until a ladder hands the player over.
void PelloLadderMovement::start() {
    setEnabled(false);
}

void PelloLadderMovement::update() {
    Climb();
    RotatePlayer();
}

void PelloLadderMovement::Cling(engine::Transform& ladderTransform, glm::vec3 bottom,
                                glm::vec3 top) {
    setEnabled(true);
    begginLadderPosition = bottom;
    endLadderPosition = top;
    t = 0.f;
    if (controller) {
        controller->setEnabled(false);
    }
    const glm::vec3 r = glm::normalize(ladderTransform.right());
    clingPlayerRotation = std::atan2(-r.x, -r.z) * 180.f / 3.14159265358979f;
    oldPlayerPosition = transform().position();
    playerLadderPosition = ladderTransform.position() + 0.25f * r;
}

void PelloLadderMovement::Climb() {
    const float dt = engine::time().deltaTime;
    const float v = controller ? controller->InputVertical() : 0.f;
    moveDiraction = transform().up() * v * climbSpeed;
    if (engine::CharacterController* cc =
            controller ? controller->GetCharacterController() : nullptr) {
        cc->move(moveDiraction * dt);
    }
    engine::Transform& body = transform();
    if (t <= 1.f) {
        t += dt * normalizationSpeed;
        const glm::vec3 p = body.position();
        body.setPosition(
            {oldPlayerPosition.x + (playerLadderPosition.x - oldPlayerPosition.x) * t, p.y,
             oldPlayerPosition.z + (playerLadderPosition.z - oldPlayerPosition.z) * t});
    }
    const float y = body.position().y;
    if (y >= endLadderPosition.y) {
        ClimbDown();
    }
    // No vertical input on the first frame: the pull only moved sideways, so
    // the player who merely touched the ladder is not taken onto it.
    if (y == oldPlayerPosition.y) {
        ClimbDown();
    }
    if (v < 0.f && y <= begginLadderPosition.y) {
        ClimbDown();
    }
    if (controller && controller->moveCondition != MoveConditions::Climb) {
        controller->ChangeMoveCondition(MoveConditions::Climb);
    }
}

void PelloLadderMovement::RotatePlayer() {
    if (!controller) {
        return;
    }
    const float dt = engine::time().deltaTime;
    const float drag = controller->touchField ? controller->touchField->touchDist.x : 0.f;
    rotateAngle.y = std::clamp(rotateAngle.y + drag * controller->sensivity * dt, -60.f, 60.f);
    const glm::quat target =
        engine::angleAxis(rotateAngle.y + clingPlayerRotation, {0.f, 1.f, 0.f});
    engine::Transform& body = transform();
    if (controller->rotateSpeedSmooth > 0.f) {
        body.setRotation(
            engine::slerpClamped(body.rotation(), target, dt * controller->rotateSpeedSmooth));
    } else {
        body.setRotation(target);
    }
}

void PelloLadderMovement::ClimbDown() {
    setEnabled(false);
    if (controller) {
        controller->setEnabled(true); // re-takes the body's yaw
    }
}

} // namespace Pello

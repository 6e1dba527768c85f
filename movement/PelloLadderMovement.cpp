#include "movement/PelloLadderMovement.h"

#include "engine/audio/audio.h"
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
    // A climb that ended in this step leaves the facing alone: a touch of the
    // ladder without a push does not turn the player round.
    if (enabled()) {
        RotatePlayer();
    }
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
    rungTravel = kRungStep * 0.5f; // the first rung is heard soon after taking hold
    // Hang clear of the ladder's face, so that the eye is not inside it: the
    // ladder's depth along r, from its corners, plus the body's radius.
    const glm::vec3 extent = glm::abs(top - bottom) * 0.5f;
    const float depth = glm::dot(extent, glm::abs(r));
    const engine::CharacterController* cc =
        controller ? controller->GetCharacterController() : nullptr;
    const float radius = cc ? cc->worldRadius() + cc->skinWidth : 0.f;
    playerLadderPosition = ladderTransform.position() + std::max(0.25f, depth + radius) * r;
    // Taken from above: the player walked on toward the edge, so holding on
    // climbs down until the stick is let go.
    fromTop = oldPlayerPosition.y > (bottom.y + top.y) * 0.5f;
    clingFrame = true;
}

void PelloLadderMovement::EnterArea() {
    if (ladderAreas++ == 0) {
        climbed = false;
    }
}

void PelloLadderMovement::ExitArea() {
    ladderAreas = std::max(0, ladderAreas - 1);
    pushAgain = false;
}

bool PelloLadderMovement::WantsToClimb(glm::vec3 ladderPosition) {
    if (enabled() || !controller || !controller->enabled()) {
        return false;
    }
    const float v = controller->InputVertical();
    if (v <= 0.f) {
        pushAgain = false;
        return false;
    }
    const glm::vec3 to = ladderPosition - transform().position();
    const glm::vec3 forward = transform().forward();
    return !pushAgain && forward.x * to.x + forward.z * to.z > 0.f;
}

void PelloLadderMovement::Climb() {
    const float dt = engine::time().deltaTime;
    float v = controller ? controller->InputVertical() : 0.f;
    if (fromTop && v == 0.f && !clingFrame) {
        fromTop = false;
    }
    if (fromTop) {
        v = -std::abs(v);
    }
    engine::Transform& body = transform();
    moveDiraction = body.up() * v * climbSpeed;
    glm::vec3 step = moveDiraction * dt;
    // Never past the top: the climb ends there at every frame rate.
    const float headroom = endLadderPosition.y - body.position().y;
    const bool reachesTop = step.y > 0.f && step.y >= headroom;
    if (reachesTop) {
        step *= std::max(0.f, headroom) / step.y;
    }
    engine::CharacterController* cc = controller ? controller->GetCharacterController() : nullptr;
    const float before = body.position().y;
    if (cc) {
        cc->move(step);
    }
    // Hands on the rungs: counted from how far the body really went.
    rungTravel += std::abs(body.position().y - before);
    if (rungTravel >= kRungStep) {
        rungTravel -= kRungStep;
        engine::audio().play("ladder", 0.7f);
    }
    if (t < 1.f) {
        t = std::min(1.f, t + dt * normalizationSpeed);
        const glm::vec3 p = body.position();
        body.setPosition(
            {oldPlayerPosition.x + (playerLadderPosition.x - oldPlayerPosition.x) * t, p.y,
             oldPlayerPosition.z + (playerLadderPosition.z - oldPlayerPosition.z) * t});
    }
    if (v != 0.f) {
        climbed = true;
    }
    const float y = body.position().y;
    if (v > 0.f && (reachesTop || y >= endLadderPosition.y)) {
        ClimbDown();
        // Off the top and onto what the ladder leads up to.
        if (controller) {
            const float yaw = glm::radians(clingPlayerRotation); // facing the ladder
            controller->moveDiraction =
                glm::vec3(std::sin(yaw), 0.f, std::cos(yaw)) * controller->walkSpeed;
        }
    }
    // No vertical input on the first frame: the player who merely touched
    // the ladder is not taken onto it.
    if (clingFrame && v == 0.f) {
        ClimbDown();
    }
    // Down at the foot: the feet reach the ladder's bottom, or the ground
    // stops the capsule first (a foot on the ground is below any capsule).
    // Not before the pull is done: taken from above, the body still stands
    // on the top until it hangs on the ladder.
    const float feet = cc ? cc->bounds().min.y : y;
    const bool onGround = cc && cc->isGrounded() && (!fromTop || t >= 1.f);
    if (v < 0.f && (feet <= begginLadderPosition.y || onGround)) {
        ClimbDown();
    }
    clingFrame = false;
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
    rotateAngle.y = std::clamp(
        rotateAngle.y + drag * controller->sensivity * TouchField::LookScale(), -60.f, 60.f);
    const glm::quat target =
        engine::angleAxis(rotateAngle.y + clingPlayerRotation, {0.f, 1.f, 0.f});
    engine::Transform& body = transform();
    const glm::quat before = body.localRotation;
    if (controller->rotateSpeedSmooth > 0.f) {
        body.setRotation(
            engine::slerpClamped(body.rotation(), target, dt * controller->rotateSpeedSmooth));
    } else {
        body.setRotation(target);
    }
    // The ladder alone turns the body while it climbs, so it keeps the stored
    // facing equal to the one shown.
    if (body.localRotation != before) {
        controller->SaveFacing();
    }
}

void PelloLadderMovement::ClimbDown() {
    setEnabled(false);
    pushAgain = controller && controller->InputVertical() > 0.f;
    if (controller) {
        controller->setEnabled(true); // re-takes the body's yaw
    }
}

} // namespace Pello

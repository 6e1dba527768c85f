/*
 * Blends the capsule between a standing and a seated height and swaps the controller's walking
 * speed to match. Key C or a call to Sit() only flips isSit; update() then moves t towards that
 * target each frame and derives the height from it. start() must read the standing height and
 * speed before the first update, because update overwrites both on the controller.
 */
#include "movement/PelloSit.h"

#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "movement/PelloMovement.h"
#include "movement/RunField.h"

#include <algorithm>

namespace Pello {

void PelloSit::fields(engine::FieldVisitor& v) {
    v.field("sitHeight", sitHeight);
    v.field("changeSitSpeed", changeSitSpeed);
    v.field("rayLength", rayLength);
    v.field("sitSpeed", sitSpeed);
}

void PelloSit::start() {
    controller = gameObject().getComponent<PelloMovement>();
    if (controller && controller->GetCharacterController()) {
        standHeight = controller->GetCharacterController()->height;
    }
    if (controller) {
        // Kept as the speed to give back: update() writes one of the two speeds every frame, so a
        // change made directly to controller->walkSpeed does not last.
        walkSpeed = controller->walkSpeed;
    }
}

void PelloSit::update() {
    if (engine::input().keyPressed(engine::Key::C)) {
        Sit();
    }
    if (!controller) {
        return;
    }
    const float dt = engine::time().deltaTime;
    // Climbing ends the seat without asking isStandUp().
    if (controller->moveCondition == MoveConditions::Climb) {
        isSit = false;
    }
    if (isSit) {
        // Cleared on every seated frame, so a run lock switched on while seated does not hold.
        RunField::inRunField = false;
        controller->walkSpeed = sitSpeed;
        t += dt * changeSitSpeed;
    } else {
        controller->walkSpeed = walkSpeed;
        t -= dt * changeSitSpeed;
    }
    t = std::clamp(t, 0.f, 1.f);
    if (engine::CharacterController* cc = controller->GetCharacterController()) {
        const float before = cc->worldHeight();
        // Linear blend: with heights 2 and 1, t = 0.25 gives 2 + (1 - 2) * 0.25 = 1.75.
        cc->height = standHeight + (sitHeight - standHeight) * t;
        // The feet stay where they are: the body goes down or up by half the
        // change, so it neither drops through the air (Fall, Fell) nor grows
        // into the ground (and is pushed out without its skin).
        const float change = cc->worldHeight() - before;
        if (change != 0.f) {
            engine::Transform& body = transform();
            body.setPosition(body.position() + glm::vec3(0.f, change * 0.5f, 0.f));
        }
    }
}

void PelloSit::Sit() {
    if (!isSit) {
        isSit = true;
    } else if (isStandUp()) {
        isSit = false;
    }
}

// Casts one ray from the top centre of the capsule's bounds along the object's up axis; a hit
// within rayLength keeps the player seated. Without a capsule there is nothing to measure and the
// answer is yes.
bool PelloSit::isStandUp() const {
    engine::CharacterController* cc = controller ? controller->GetCharacterController() : nullptr;
    if (!cc) {
        return true;
    }
    const engine::Bounds b = cc->bounds();
    const glm::vec3 top{b.center().x, b.max.y, b.center().z};
    engine::RaycastHit hit;
    return !engine::physics().raycast(top, transform().up(), rayLength, hit);
}

} // namespace Pello

/*
 * Turns a capsule collision into an impulse on the rigid body that was hit, aimed from this object
 * towards the collider and shifted by the PelloMovement's moveDiraction. A hit without a rigid
 * body, or an object without a PelloMovement, has no effect.
 */
#include "movement/PelloPushObject.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "movement/PelloMovement.h"

namespace Pello {

void PelloPushObject::start() {
    controller = gameObject().getComponent<PelloMovement>();
}

void PelloPushObject::onControllerColliderHit(const engine::ControllerHit& hit) {
    engine::Rigidbody* body = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
    if (!body || !controller) {
        return;
    }
    const glm::vec3 from = transform().position();
    const glm::vec3 to = hit.collider->gameObject().transform().position();
    const float distance = glm::length(to - from);
    // When the two positions all but coincide, the division would give NaN or a huge vector, so d
    // becomes zero and only the moveDiraction term remains.
    const glm::vec3 d = distance > 1e-5f ? (to - from) / distance : glm::vec3(0.f);
    body->addImpulseAtPosition(d + controller->moveDiraction * forcePush, from);
}

} // namespace Pello

#include "movement/LadderArea.h"

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "movement/PelloLadderMovement.h"

namespace Pello {

void LadderArea::fields(engine::FieldVisitor& v) {
    v.field("hint", hint);
}

void LadderArea::update() {
    if (hint) {
        engine::setShown(hint, climber && !climber->enabled() && !climber->climbed);
    }
}

void LadderArea::start() {
    if (auto* shape = gameObject().getComponent<engine::MeshRenderer>()) {
        const engine::Bounds b = shape->bounds();
        begginLadderPosition = b.max;
        endLadderPosition = b.min;
    }
}

void LadderArea::onTriggerEnter(engine::Collider& other) {
    if (auto* climber = other.gameObject().getComponent<PelloLadderMovement>()) {
        climber->EnterArea();
        this->climber = climber;
        // The climber takes the bottom corner first, the top corner second.
        climber->Cling(transform(), endLadderPosition, begginLadderPosition);
    }
}

// Someone who touched the ladder without pushing, or climbed down to its
// foot, takes it again by pushing forward.
void LadderArea::onTriggerStay(engine::Collider& other) {
    if (auto* climber = other.gameObject().getComponent<PelloLadderMovement>()) {
        if (climber->WantsToClimb()) {
            climber->Cling(transform(), endLadderPosition, begginLadderPosition);
        }
    }
}

void LadderArea::onTriggerExit(engine::Collider& other) {
    if (auto* climber = other.gameObject().getComponent<PelloLadderMovement>()) {
        climber->ExitArea();
        if (this->climber.get() == climber) {
            this->climber = nullptr;
        }
    }
}

} // namespace Pello

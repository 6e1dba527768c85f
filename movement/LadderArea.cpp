#include "movement/LadderArea.h"

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "movement/PelloLadderMovement.h"

#include <functional>

namespace Pello {

void LadderArea::fields(engine::FieldVisitor& v) {
    v.field("hint", hint);
}

void LadderArea::update() {
    if (hint) {
        engine::setShown(hint, climber && !climber->enabled() && !climber->climbed);
    }
}

// The rendered shape may be in parts (rails and rungs on children): the
// corners are those of them all.
void LadderArea::start() {
    bool any = false;
    engine::Bounds all;
    std::function<void(engine::GameObject&)> gather = [&](engine::GameObject& o) {
        for (const engine::MeshRenderer* shape : o.getComponents<engine::MeshRenderer>()) {
            const engine::Bounds b = shape->bounds();
            all = any ? engine::Bounds{glm::min(all.min, b.min), glm::max(all.max, b.max)} : b;
            any = true;
        }
        for (int k = 0; k < o.childCount(); ++k) {
            gather(*o.child(k));
        }
    };
    gather(gameObject());
    if (any) {
        begginLadderPosition = all.max;
        endLadderPosition = all.min;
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
        if (climber->WantsToClimb(transform().position())) {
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

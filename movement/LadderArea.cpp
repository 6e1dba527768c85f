#include "movement/LadderArea.h"

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "movement/PelloLadderMovement.h"

namespace Pello {

void LadderArea::start() {
    if (auto* shape = gameObject().getComponent<engine::MeshRenderer>()) {
        const engine::Bounds b = shape->bounds();
        begginLadderPosition = b.max;
        endLadderPosition = b.min;
    }
}

void LadderArea::onTriggerEnter(engine::Collider& other) {
    if (auto* climber = other.gameObject().getComponent<PelloLadderMovement>()) {
        // The climber takes the bottom corner first, the top corner second.
        climber->Cling(transform(), endLadderPosition, begginLadderPosition);
    }
}

} // namespace Pello

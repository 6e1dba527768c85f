#pragma once
// A ladder's trigger volume: hands a player who enters it to the ladder
// movement with the ladder's bottom and top corners.
#include "engine/physics/physics_listener.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>

namespace Pello {

class LadderArea : public engine::Script<LadderArea>, public engine::PhysicsListener {
public:
    glm::vec3 endLadderPosition{0.f};    // lowest corner of the rendered bounds
    glm::vec3 begginLadderPosition{0.f}; // highest corner of the rendered bounds

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
};

} // namespace Pello

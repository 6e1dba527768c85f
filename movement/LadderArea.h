#pragma once
// A ladder's trigger volume: hands a player who enters it to the ladder
// movement with the ladder's bottom and top corners, and again a player who
// stands in it and pushes forward.
#include "engine/physics/physics_listener.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>

namespace Pello {

class PelloLadderMovement;

class LadderArea : public engine::Script<LadderArea>, public engine::PhysicsListener {
public:
    glm::vec3 endLadderPosition{0.f};    // lowest corner of the rendered bounds
    glm::vec3 begginLadderPosition{0.f}; // highest corner of the rendered bounds
    // Shown while a climber stands in the area and has not climbed yet, to
    // say that pushing forward climbs (scene value; may be none).
    engine::Ref<engine::GameObject> hint;
    engine::Ref<PelloLadderMovement> climber; // the one in the area now

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

} // namespace Pello

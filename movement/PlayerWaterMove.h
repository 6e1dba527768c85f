#pragma once
// Finds water by looking up: a water surface above the player means the
// player is in it; deep water above the eye also shows the underwater
// overlay and bubbles.
#include "engine/physics/physics_world.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace Pello {
class PelloMovement;
}

class PlayerWaterMove : public engine::Script<PlayerWaterMove> {
public:
    float Distance = 3.f;                  // length of the upward probe: deeper than any pool
    engine::Ref<engine::GameObject> panel; // the underwater overlay
    engine::Ref<Pello::PelloMovement> jj;
    engine::RaycastHit hit;                 // the probe's last result
    engine::Ref<engine::GameObject> booble; // the bubbles

    void update() override;
    void fields(engine::FieldVisitor& v) override;

private:
    float EyeHeight() const; // the camera's pitch pivot, else the probe
    void Splash(bool inWater);

    int wasInWater = -1; // not yet probed: a run that starts in the water makes no splash
};

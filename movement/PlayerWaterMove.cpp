#include "movement/PlayerWaterMove.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "movement/PelloMovement.h"

void PlayerWaterMove::fields(engine::FieldVisitor& v) {
    v.field("Distance", Distance);
    v.field("panel", panel);
    v.field("jj", jj);
    v.field("booble", booble);
}

void PlayerWaterMove::update() {
    engine::RaycastHit probe;
    if (!engine::physics().raycast(transform().position(), {0.f, 1.f, 0.f}, Distance, probe)) {
        hit = engine::RaycastHit{}; // distance 0: no swimming up without a surface
        engine::setShown(panel, false);
        if (jj) {
            jj->inWater = false;
        }
        engine::setShown(booble, false);
        return;
    }
    hit = probe;
    const std::string& tag = probe.collider->gameObject().tag();
    if (tag == "Deep") {
        engine::setShown(panel, true);
        engine::setShown(booble, true);
        if (jj) {
            jj->inWater = true;
        }
    } else if (tag == "Water") {
        engine::setShown(panel, false);
        engine::setShown(booble, false);
        if (jj) {
            jj->inWater = true;
        }
    }
    // Any other surface keeps the state of the previous frame.
}

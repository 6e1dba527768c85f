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
    if (tag != "Deep" && tag != "Water") {
        return; // any other surface keeps the state of the previous frame
    }
    // The overlay is for an eye under deep water; a swimmer floating with
    // the eye above the surface sees the world as it is.
    const bool under = tag == "Deep" && EyeHeight() < probe.point.y;
    engine::setShown(panel, under);
    engine::setShown(booble, under);
    if (jj) {
        jj->inWater = true;
        jj->waterLevel = probe.point.y;
    }
}

float PlayerWaterMove::EyeHeight() const {
    if (jj && jj->cameraVert) {
        return jj->cameraVert->transform().position().y;
    }
    return transform().position().y;
}

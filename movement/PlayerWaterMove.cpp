#include "movement/PlayerWaterMove.h"

#include "engine/audio/audio.h"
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
    // The nearest water surface above decides; anything else in between (a
    // leaf, the drifting seed) is looked through, so that it can neither
    // hide the water from a swimmer nor keep a stale state.
    const auto hits =
        engine::physics().raycastAll(transform().position(), {0.f, 1.f, 0.f}, Distance);
    const engine::RaycastHit* surface = nullptr;
    for (const engine::RaycastHit& h : hits) {
        const std::string& tag = h.collider->gameObject().tag();
        if (tag == "Deep" || tag == "Water") {
            surface = &h;
            break;
        }
    }
    if (!surface) {
        hit = engine::RaycastHit{}; // distance 0: no swimming up without a surface
        engine::setShown(panel, false);
        if (jj) {
            jj->inWater = false;
        }
        engine::setShown(booble, false);
        Splash(false);
        return;
    }
    hit = *surface;
    // The overlay is for an eye under deep water; a swimmer floating with
    // the eye above the surface sees the world as it is.
    const bool under =
        surface->collider->gameObject().tag() == "Deep" && EyeHeight() < surface->point.y;
    engine::setShown(panel, under);
    engine::setShown(booble, under);
    if (jj) {
        jj->inWater = true;
        jj->waterLevel = surface->point.y;
    }
    Splash(true);
}

void PlayerWaterMove::Splash(bool inWater) {
    if (inWater && wasInWater == 0) {
        engine::audio().play("splash");
    }
    wasInWater = inWater ? 1 : 0;
}

float PlayerWaterMove::EyeHeight() const {
    if (jj && jj->cameraVert) {
        return jj->cameraVert->transform().position().y;
    }
    return transform().position().y;
}

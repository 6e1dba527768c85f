/*
 * Counts the objects tagged "ADS" on awake and destroys its own at two or more.
 */
#include "core/AntiReboot.h"

#include "engine/scene/runtime.h"

void AntiReboot::awake() {
    engine::Scene& scene = engine::scene();
    if (scene.findAllWithTag("ADS").size() >= 2) {
        scene.destroy(&gameObject());
    }
    scene.markSurvivesLoads(&gameObject());
}

/*
 * Polls the player's hp every update; the panel's own active state is the latch that keeps sound
 * and freeze from repeating.
 */
#include "core/DeathWatch.h"

#include "core/PlayerInformation.h"
#include "engine/audio/audio.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"

void DeathWatch::update() {
    PlayerInformation* info = PlayerInformation::instance.get();
    if (!info || !panel || panel->activeSelf() || info->hp > 0.f) {
        return;
    }
    panel->setActive(true);
    engine::audio().play("death");
    engine::time().timeScale = 0.f;
}

/*
 * Re-aims the object on every update; without a player, its rotation stays.
 */
#include "core/LookAt.h"

#include "engine/scene/game_object.h"

void LookAt::update() {
    if (player) {
        transform().lookAt(player->transform().position());
    }
}

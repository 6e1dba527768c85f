#include "movement/DEADZONE.h"

#include "core/PlayerInformation.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

void DEADZONE::Touch(const engine::Collision& c) {
    if (c.gameObject && c.gameObject->compareTag("Player") && PlayerInformation::instance) {
        PlayerInformation::instance->hp = 0.f;
    }
}

#include "movement/DEADZONE.h"

#include "core/PlayerInformation.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

// The prick is heard once per touch, not at every step the contact lasts.
void DEADZONE::onCollisionEnter(const engine::Collision& c) {
    if (c.gameObject && c.gameObject->compareTag("Player")) {
        engine::audio().playAt("thorn", transform().position());
    }
    Touch(c);
}

void DEADZONE::Touch(const engine::Collision& c) {
    if (c.gameObject && c.gameObject->compareTag("Player") && PlayerInformation::instance) {
        PlayerInformation::instance->hp = 0.f;
    }
}

#include "world/ResourcesItem.h"

#include "core/SaveSystem.h"
#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "inventory/Item.h"
#include "inventory/TutorialSteps.h"
#include "world/GrassPoint.h"

void ResourcesItem::fields(engine::FieldVisitor& v) {
    v.field("hp", hp);
    v.field("hp_max", hp_max);
    v.field("resources", resources);
    v.field("hitSound", hitSound);
}

void ResourcesItem::update() {
    if (hp > hp_max) {
        hp = hp_max;
    } else if (hp <= 0.f) {
        Fell();
    }
}

void ResourcesItem::Fell() {
    hp = 0.f;
    engine::Scene& scene = engine::scene();
    const glm::vec3 position = transform().position();
    const glm::quat rotation = transform().rotation();
    engine::audio().playAt("node_fall", position);
    for (const auto& drop : resources) {
        if (!drop) {
            engine::logWarning("ResourcesItem \"" + gameObject().name() +
                               "\": a drop template is missing; skipped");
            continue;
        }
        // A free object in the world, not a child of the node; kept by the
        // world save until it is taken, so a restart does not lose it.
        engine::GameObject* copy = scene.instantiate(*drop, position, rotation);
        if (SaveSystem* save = SaveSystem::instance.get()) {
            save->KeepLoose(copy->getComponent<Item>());
        }
        inventory::AdvanceTutorial(8, 9);
    }
    // Hidden, it runs no more frames: the drops are made once per felling.
    gameObject().setActive(false);
    if (GrassPoint* owner = point.get()) {
        owner->NodeFelled();
    }
}

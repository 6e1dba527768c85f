#include "world/BoxWithLoot.h"

#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "inventory/Item.h"
#include "world/BoxController.h"

#include <algorithm>

void BoxWithLoot::fields(engine::FieldVisitor& v) {
    v.field("OpenTime", OpenTime);
    v.field("type_box", type_box);
    v.field("loots", loots);
    v.field("countLootinBox", countLootinBox);
    v.field("id_box", id_box);
}

int BoxWithLoot::LootLimit() {
    int limit = BoxController::kStorageSlots;
    if (const BoxController* panel = BoxController::instance.get()) {
        limit = std::min(limit, panel->LootSlots());
    }
    return limit;
}

void BoxWithLoot::start() {
    // More picks than the panel shows would be stored where no one sees
    // them, and past the storage's slots never deleted.
    const int limit = LootLimit();
    if (countLootinBox > limit) {
        engine::logWarning("BoxWithLoot \"" + gameObject().name() + "\" countLootinBox " +
                           std::to_string(countLootinBox) + " is above " + std::to_string(limit) +
                           "; set to " + std::to_string(limit));
        countLootinBox = limit;
    }
}

void BoxWithLoot::OpenBox() {
    if (!BoxController::haveSpawn(id_box)) {
        std::vector<const engine::Ref<Item>*> present;
        for (const auto& loot : loots) {
            if (loot) {
                present.push_back(&loot);
            }
        }
        const int picks = std::min(countLootinBox, LootLimit());
        for (int i = 0; i < picks && !present.empty(); ++i) {
            const int at = engine::random().range(0, static_cast<int>(present.size()));
            items.push_back(*present[static_cast<std::size_t>(at)]);
        }
        BoxController::DeleteLootInBox(id_box);
        BoxController::SpawnLootToBox(id_box, items);
    }
    // A number the box was given by its template is taken as well, so that
    // no other storage is handed it while the box lies here.
    const std::string have = "lootbox_id_" + std::to_string(id_box) + "_have";
    if (!engine::store().hasKey(have)) {
        engine::store().setInt(have, 1);
    }
    if (BoxController* panel = BoxController::instance.get()) {
        panel->OpenBox(true, id_box, &gameObject());
    }
}

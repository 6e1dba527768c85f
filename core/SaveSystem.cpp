#include "core/SaveSystem.h"

#include "core/Records.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"

#include <algorithm>
#include <optional>

engine::Ref<SaveSystem> SaveSystem::instance;

namespace {

constexpr const char* kPositionKey = "PlayerPosition";

// A hand-slot record that passed every check.
struct HandSlotRecord {
    int itemID = 0;
    int amount = 0;
    float hp = 0.f;
};

std::optional<HandSlotRecord> parseHandSlot(const std::string& key, std::string_view text,
                                            std::size_t catalogueSize) {
    const std::vector<std::string_view> f = records::split(text, '/');
    auto skip = [&](const char* why) {
        engine::logWarning(key + " record '" + std::string(text) + "' " + why +
                           "; slot left empty");
        return std::nullopt;
    };
    if (f.size() < 3) {
        return skip("is short");
    }
    const std::optional<int> id = engine::text::parseInt(f[0]);
    const std::optional<int> amount = engine::text::parseInt(f[1]);
    // Read as a double and narrowed, as the record was written from a float.
    const std::optional<float> hp = engine::text::parseFloat(f[2]);
    if (!id || !amount || !hp) {
        return skip("does not parse");
    }
    if (*id < 0 || static_cast<std::size_t>(*id) >= catalogueSize) {
        return skip("names an item outside the catalogue");
    }
    if (*amount < 1) {
        return skip("holds an empty stack");
    }
    return HandSlotRecord{*id, *amount, *hp};
}

} // namespace

void SaveSystem::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

void SaveSystem::fields(engine::FieldVisitor& v) {
    v.field("handSlots", handSlots);
    v.field("prefabItems", prefabItems);
    v.field("playerTransform", playerTransform);
}

void SaveSystem::start() {
    // The build and loot lists join this order when they exist.
    LoadPlayerPosition();
    LoadInventory();
}

bool SaveSystem::clearedForReload(bool flag) const {
    return flag && engine::scene().loadRequested();
}

void SaveSystem::lateUpdate() {
    // The body stores its position in its own step, which may come after the
    // restart button in the same frame; the reload must still find no position.
    if (clearedForReload(m_positionCleared) && engine::store().hasKey(kPositionKey)) {
        engine::store().deleteKey(kPositionKey);
    }
}

std::string SaveSystem::HandSlotKey(int index) {
    // Keys carry plain ASCII digits whatever the culture.
    return "handSlots_" + std::to_string(index);
}

Item* SaveSystem::HeldItem(const engine::GameObject& cell) {
    if (cell.childCount() <= Slot::kFixedChildren) {
        return nullptr;
    }
    const engine::GameObject* child = cell.child(Slot::kItemChild);
    Item* item = child->getComponent<Item>();
    // A stack sold or eaten this frame is still a child until the frame ends;
    // writing it would bring it back after a restart.
    return item && !child->destroyPending() ? item : nullptr;
}

void SaveSystem::SaveInventory() {
    if (clearedForReload(m_handSlotsCleared)) {
        return;
    }
    engine::SaveStore& store = engine::store();
    for (std::size_t i = 0; i < handSlots.size(); ++i) {
        const engine::GameObject* cell = handSlots[i].get();
        if (!cell) {
            continue; // a missing cell keeps whatever it had
        }
        const std::string key = HandSlotKey(static_cast<int>(i));
        if (const Item* item = HeldItem(*cell)) {
            const std::string record = engine::text::formatInt(item->itemID) + "/" +
                                       engine::text::formatInt(item->amountInStack) + "/" +
                                       engine::text::formatFloat(item->hp);
            // Every change of the hand slots saves all of them; only the
            // records that differ reach the next commit.
            if (!store.hasKey(key) || store.getText(key) != record) {
                store.setText(key, record);
            }
        } else if (store.hasKey(key)) {
            store.deleteKey(key);
        }
    }
    engine::log("SAve inv");
}

void SaveSystem::LoadInventory() {
    engine::log("load");
    engine::SaveStore& store = engine::store();
    engine::Scene& scene = engine::scene();
    for (std::size_t i = 0; i < handSlots.size(); ++i) {
        engine::GameObject* cell = handSlots[i].get();
        const std::string key = HandSlotKey(static_cast<int>(i));
        if (!cell || !store.hasKey(key)) {
            continue;
        }
        const std::string text = store.getText(key);
        const std::optional<HandSlotRecord> record = parseHandSlot(key, text, prefabItems.size());
        if (!record) {
            continue;
        }
        const engine::GameObject* prefab =
            prefabItems[static_cast<std::size_t>(record->itemID)].get();
        if (!prefab || !prefab->getComponent<Item>()) {
            engine::logWarning(key + ": the catalogue has no item " +
                               std::to_string(record->itemID) + "; slot left empty");
            continue;
        }
        if (cell->childCount() > Slot::kFixedChildren) {
            // Only child 3 counts; a second stack would be lost out of sight.
            engine::logWarning(key + ": the cell already holds an item; record not restored");
            continue;
        }
        engine::GameObject* copy = nullptr;
        {
            // Hidden before it wakes: an item in a slot never joins the world.
            engine::Scene::Batch batch(scene);
            copy = scene.instantiate(*prefab, cell);
            copy->setActive(false);
            Item* item = copy->getComponent<Item>();
            item->amountInStack = record->amount;
            item->hp = record->hp;
        }
        if (Slot* slot = cell->getComponent<Slot>()) {
            slot->CheckForItem();
        }
    }
}

void SaveSystem::LoadPlayerPosition() {
    engine::SaveStore& store = engine::store();
    if (!store.hasKey(kPositionKey)) {
        return;
    }
    const std::string text = store.getText(kPositionKey);
    const auto p = records::parseFloats(text, '/', 3);
    if (!p) {
        engine::logWarning(std::string(kPositionKey) + " record '" + text +
                           "' does not parse; the player starts at the scene's start");
        return;
    }
    if (playerTransform) {
        playerTransform->transform().localPosition = {(*p)[0], (*p)[1], (*p)[2]};
    }
}

void SaveSystem::ClearlayerPosition() {
    m_positionCleared = true;
    engine::SaveStore& store = engine::store();
    if (store.hasKey(kPositionKey)) {
        store.deleteKey(kPositionKey);
    }
}

void SaveSystem::ClearInventory() {
    engine::log("clear");
    m_handSlotsCleared = true;
    engine::SaveStore& store = engine::store();
    for (std::size_t i = 0; i < handSlots.size(); ++i) {
        const std::string key = HandSlotKey(static_cast<int>(i));
        if (store.hasKey(key)) {
            store.deleteKey(key);
        }
    }
}

void SaveSystem::AddPostbox(int id_obj, int count) {
    engine::SaveStore& store = engine::store();
    int n = store.getInt("PostBoxCount", 0);
    if (n < 0) {
        engine::logWarning("PostBoxCount " + std::to_string(n) + " is negative; counting from 0");
        n = 0;
    }
    const int active = std::max(store.getInt("ActivePostBoxCount", 0), 0);
    store.setText("PostBoxElement_" + std::to_string(n),
                  engine::text::formatInt(id_obj) + "/" + engine::text::formatInt(count));
    store.setInt("PostBoxCount", n + 1);
    store.setInt("ActivePostBoxCount", active + 1);
}

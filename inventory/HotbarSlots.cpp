#include "inventory/HotbarSlots.h"

#include "core/Feedback.h"
#include "core/PlayerInformation.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "inventory/TutorialSteps.h"

#include <array>
#include <string>

engine::Ref<HotbarSlots> HotbarSlots::instance;
std::vector<engine::Ref<engine::GameObject>> HotbarSlots::items;

using engine::setShown;

namespace {

// Scene data names keys as replays do ("1", "Q", "F3").
void keyField(engine::FieldVisitor& v, std::string_view name, engine::Key& key) {
    std::string text(engine::keyName(key));
    v.field(name, text);
    if (auto parsed = engine::keyFromName(text)) {
        key = *parsed;
    } else {
        engine::logWarning("HotbarSlots: unknown key \"" + text + "\" for " + std::string(name));
    }
}

// Eating one unit: the item's values go to the player, the stack shrinks,
// an empty stack ends.
void eatOne(Item& food) {
    if (PlayerInformation* player = PlayerInformation::instance.get()) {
        player->hp += food.add_hp;
        player->food += food.add_food;
        player->water += food.add_water;
    }
    // A drink is what quenches more than it feeds (a dew drop, sap).
    engine::audio().play(food.add_water > food.add_food ? "drink" : "eat");
    food.amountInStack -= 1;
    if (food.amountInStack <= 0) {
        engine::scene().destroy(&food.gameObject());
    }
}

} // namespace

void HotbarSlots::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

void HotbarSlots::fields(engine::FieldVisitor& v) {
    v.field("slot", slot);
    v.field("unstaticItems", unstaticItems);
    v.field("number", number);
    v.field("focusFrame", focusFrame);
    v.field("inventory", inventory);
    keyField(v, "key", key);
    keyField(v, "key2", key2);
    keyField(v, "key3", key3);
    keyField(v, "key4", key4);
    keyField(v, "key5", key5);
    keyField(v, "key6", key6);
    keyField(v, "key7", key7);
    keyField(v, "key8", key8);
    v.field("sec", sec);
    v.field("save", save);
}

void HotbarSlots::start() {
    if (!unstaticItems.empty()) {
        items = unstaticItems;
    }
}

void HotbarSlots::update() {
    if (save) {
        sec += engine::time().deltaTime;
        if (sec > kSaveDelay) {
            flushDelayedSave();
        }
    }
    const std::array<engine::Key, 8> keys{key, key2, key3, key4, key5, key6, key7, key8};
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        if (engine::input().keyPressed(keys[static_cast<std::size_t>(i)])) {
            chooseSlot(i);
        }
    }
}

void HotbarSlots::chooseSlot(int num) {
    // What is taken up is seen before Equip eats it or moves on.
    const engine::GameObject* cell = num >= 0 && num < static_cast<int>(slot.size())
                                         ? slot[static_cast<std::size_t>(num)].get()
                                         : nullptr;
    const Item* chosen = cell ? Slot::ItemIn(*cell) : nullptr;
    const bool axe = chosen && chosen->equipmentType == "Axe";
    number = num;
    Equip();
    // The step that teaches holding the axe ends when an axe is held, from
    // whichever hand slot and by button or key: a berry in the first slot
    // must not end it with no axe in hand.
    if (axe && inventory::AdvanceTutorial(7, 8)) {
        engine::log("Работает вроде");
    } else if (num == 1) {
        inventory::AdvanceTutorial(14, 15);
    }
}

void HotbarSlots::lateUpdate() {
    // A drag, the drop key, the use button or a sale can take the held item
    // out of its cell: its model leaves the hand, and no swing wears it.
    PlayerInformation* player = PlayerInformation::instance.get();
    Item* held = player ? player->selectHotbar.get() : nullptr;
    if (held && !InHand(held)) {
        hideHeldModels();
        player->selectHotbar = nullptr;
        m_heldCell = nullptr;
    }
}

bool HotbarSlots::InHand(const Item* item) const {
    return item && m_heldCell && !item->gameObject().destroyPending() &&
           Slot::ItemIn(*m_heldCell) == item;
}

void HotbarSlots::onApplicationPause(bool paused) {
    if (paused) {
        flushDelayedSave();
    }
}

void HotbarSlots::onApplicationQuit() {
    flushDelayedSave();
}

void HotbarSlots::flushDelayedSave() {
    if (save) {
        sec = 0.f;
        Inventory::SaveInventory();
        save = false;
    }
}

void HotbarSlots::button_slot(int num) {
    if (inventory && inventory->activeInHierarchy()) {
        return;
    }
    chooseSlot(num);
}

void HotbarSlots::hideHeldModels() {
    for (auto& model : items) {
        setShown(model, false);
    }
}

void HotbarSlots::holdModel(int equipmentIndex) {
    hideHeldModels();
    if (equipmentIndex >= 0 && equipmentIndex < static_cast<int>(items.size())) {
        setShown(items[static_cast<std::size_t>(equipmentIndex)], true);
    }
}

void HotbarSlots::Equip() {
    for (auto& frame : focusFrame) {
        setShown(frame, false);
    }
    if (number < 0 || number >= static_cast<int>(slot.size())) {
        return;
    }
    const auto n = static_cast<std::size_t>(number);
    if (n < focusFrame.size()) {
        setShown(focusFrame[n], true);
    }
    Item* item = slot[n] ? Slot::ItemIn(*slot[n]) : nullptr;
    if (!item) {
        // The last tool's damage and controller stay in force.
        hideHeldModels();
        return;
    }
    PlayerInformation* player = PlayerInformation::instance.get();
    const std::string& kind = item->equipmentType;
    if (kind == "Axe" || kind == "Loot") {
        holdModel(item->equipmentIndex);
        const int index = item->equipmentIndex;
        engine::GameObject* model = index >= 0 && index < static_cast<int>(items.size())
                                        ? items[static_cast<std::size_t>(index)].get()
                                        : nullptr;
        if (!model) {
            engine::logWarning("HotbarSlots: no held model " + std::to_string(index) + " for \"" +
                               item->name_item + "\"");
            return;
        }
        if (!player) {
            return;
        }
        player->selectHotbar = item;
        m_heldCell = slot[n];
        if (kind == "Axe") {
            player->damage = item->damage;
            player->damage_enemy = item->damage_enemy;
            player->Equipment_Anim = model->getComponentInChildren<engine::Animator>(true);
        }
    } else if (kind == "Food") {
        hideHeldModels();
        eatOne(*item);
        // The eaten unit must not come back after a restart.
        Inventory::SaveInventory();
    }
}

void HotbarSlots::SellObj() {
    if (number >= 0 && number < static_cast<int>(slot.size()) &&
        slot[static_cast<std::size_t>(number)]) {
        if (Item* item = Slot::ItemIn(*slot[static_cast<std::size_t>(number)])) {
            if (PlayerInformation* player = PlayerInformation::instance.get()) {
                player->progress += static_cast<float>(item->price);
            }
            engine::audio().play("sell");
            Feedback::Sold(static_cast<float>(item->price));
            engine::scene().destroy(&item->gameObject());
        }
    }
    hideHeldModels();
    // Saved now, with the progress it raised: the delayed save alone would
    // let a kill bring the sold stack back with its price kept.
    Inventory::SaveInventory();
    save = true;
}

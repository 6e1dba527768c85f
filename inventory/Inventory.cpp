#include "inventory/Inventory.h"

#include "core/AimRay.h"
#include "core/Feedback.h"
#include "core/SaveSystem.h"
#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "inventory/ErrorSystem.h"
#include "inventory/HotbarSlots.h"
#include "inventory/Item.h"
#include "inventory/TutorialSteps.h"
#include "services/VideoButton.h"
#include "world/BoxController.h"
#include "world/EnemyController.h"

#include <algorithm>

engine::Ref<Inventory> Inventory::instance;

using engine::setShown;

namespace {

template <class T> T* at(const std::vector<engine::Ref<T>>& list, std::size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

// A stack that still counts: there, and not destroyed earlier this frame.
Item* live(const engine::Ref<Item>& item) {
    Item* i = item.get();
    return i && !i->gameObject().destroyPending() ? i : nullptr;
}

} // namespace

void Inventory::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

void Inventory::fields(engine::FieldVisitor& v) {
    v.field("inventoryObject", inventoryObject);
    v.field("craftObject", craftObject);
    v.field("buildObject", buildObject);
    v.field("equipPanel", equipPanel);
    v.field("boxPanel", boxPanel);
    v.field("distance", distance);
    v.field("slots", slots);
    v.field("equipSlots", equipSlots);
    v.field("fastbarSlots", fastbarSlots);
    v.field("equipInventSlots", equipInventSlots);
    v.field("equipSlotsHand", equipSlotsHand);
    v.field("handSlots", handSlots);
    v.field("handSlotsBackground", handSlotsBackground);
    v.field("but_openSlot", but_openSlot);
    v.field("openSlots", openSlots);
    v.field("closePanel", closePanel);
    v.field("alwaysOpenSlots", alwaysOpenSlots);
    v.field("backPack_slots", backPack_slots);
    v.field("backPackSlots", backPackSlots);
    v.field("closeBackPack", closeBackPack);
    v.field("armorLabel", armorLabel);
    v.field("Action", Action);
}

void Inventory::start() {
    if (const int stored = open_slots; stored != OpenSlots()) {
        engine::logWarning("open_slots " + std::to_string(stored) + " is out of 0.." +
                           std::to_string(kMaxOpenSlots) + "; set to " +
                           std::to_string(OpenSlots()));
        open_slots = OpenSlots();
    }
    setShown(inventoryObject, false);
    for (auto& s : slots) {
        if (s) {
            s->CustomStart();
        }
    }
    for (auto& s : equipSlots) {
        if (s) {
            s->CustomStart();
        }
    }
    OpenSlot();
}

void Inventory::update() {
    if (!but_openSlot.empty()) {
        setShown(but_openSlot[0], OpenSlots() < kMaxOpenSlots);
    }
    const engine::Input& in = engine::input();
    if (in.keyPressed(engine::Key::Tab) && inventoryObject) {
        const bool open = !inventoryObject->activeSelf();
        inventoryObject->setActive(open);
        engine::audio().play(open ? "panel_open" : "panel_close");
    }
    if (in.keyPressed(engine::Key::E)) {
        // The key reaches as far as the take control: the aim offers taking
        // that far, and a shorter key would refuse what the screen offers.
        engine::RaycastHit hit;
        if (inventory::CastScreenCentre(kTakeReach, hit)) {
            if (OpenDeadEnemy(*hit.gameObject())) {
                // Its loot is on the inventory screen now.
            } else if (Item* item = hit.gameObject()->getComponent<Item>()) {
                takeFromWorld(*item);
                // A take by key teaches taking as well as one by the button.
                if (item->gameObject().parent()) {
                    inventory::AdvanceTutorial(2, 3);
                }
            }
        }
    }
    for (auto& s : slots) {
        if (s) {
            s->CheckForItem();
        }
    }
    for (auto& s : equipSlots) {
        if (s) {
            s->CheckForItem();
        }
    }
    // However the screen was closed (Tab, its close control, the bag
    // button), an open box goes back to its storage and the equipment
    // panel comes back.
    BoxController* box = BoxController::instance.get();
    if (box && box->IsOpen() && inventoryObject && !inventoryObject->activeSelf()) {
        box->ClearBoxPanel();
    }
}

int Inventory::OpenSlots() const {
    return std::clamp(static_cast<int>(open_slots), 0, kMaxOpenSlots);
}

bool Inventory::HandSlotUsable(int k) const {
    return k >= 0 && k < kHandSlots && (k < 2 || k < OpenSlots() + 2);
}

void Inventory::AddItem(Item* itemToBeAdded, Item* startingItem) {
    if (!itemToBeAdded || itemToBeAdded->gameObject().destroyPending()) {
        return;
    }
    // Stacks grow only here, by a drop onto a stack of the same kind.
    if (startingItem && startingItem != itemToBeAdded &&
        startingItem->itemID == itemToBeAdded->itemID &&
        startingItem->amountInStack < startingItem->maxStackSize) {
        const int room = startingItem->maxStackSize - startingItem->amountInStack;
        const int moved = std::min(room, itemToBeAdded->amountInStack);
        if (moved > 0) {
            startingItem->amountInStack += moved;
            itemToBeAdded->amountInStack -= moved;
        }
        if (itemToBeAdded->amountInStack <= 0) {
            engine::scene().destroy(&itemToBeAdded->gameObject());
            SaveInventory();
            return;
        }
    }
    Slot* target = nullptr;
    for (int k = 0; k < kHandSlots && !target; ++k) {
        Slot* s = at(fastbarSlots, static_cast<std::size_t>(k));
        // Both tests: a stack destroyed this frame empties slotsItem at once
        // but stays child 3 until the frame ends.
        if (s && HandSlotUsable(k) && !s->slotsItem && !Slot::HoldsItem(s->gameObject())) {
            target = s;
        }
    }
    if (!target) {
        if (ErrorSystem::instance) {
            ErrorSystem::instance->ErrorSlot();
        }
        Feedback::HandsFull();
    } else {
        engine::GameObject& object = itemToBeAdded->gameObject();
        object.setParent(&target->gameObject());
        object.setActive(false);
        // Refresh now, so that a second item in this frame sees the slot taken.
        target->CheckForItem();
    }
    SaveInventory();
}

int Inventory::GetItemAmount(int id) const {
    int total = 0;
    for (const auto& s : slots) {
        if (Item* item = s ? live(s->slotsItem) : nullptr; item && item->itemID == id) {
            total += item->amountInStack;
        }
    }
    return total;
}

void Inventory::RemoveItemAmount(int id, int amountToRemove) {
    int left = amountToRemove;
    for (const auto& s : slots) {
        if (left < 1) {
            break;
        }
        Item* item = s ? live(s->slotsItem) : nullptr;
        if (!item || item->itemID != id) {
            continue;
        }
        if (item->amountInStack > left) {
            item->amountInStack -= left;
            left = 0;
        } else {
            left -= item->amountInStack;
            engine::scene().destroy(&item->gameObject());
        }
    }
}

int Inventory::CheckFreeSlots() const {
    int free = 0;
    for (const auto& s : alwaysOpenSlots) {
        free += s && !s->slotsItem ? 1 : 0;
    }
    const std::size_t open =
        std::min(backPackSlots.size(), static_cast<std::size_t>(std::max(backPack_slots, 0)));
    for (std::size_t i = 0; i < open; ++i) {
        free += backPackSlots[i] && !backPackSlots[i]->slotsItem ? 1 : 0;
    }
    return free;
}

void Inventory::OpenSlot() {
    const int unlocked = OpenSlots();
    for (std::size_t i = 0; i < closePanel.size(); ++i) {
        if (static_cast<int>(i) < unlocked) {
            setShown(closePanel[i], true);
            if (i < openSlots.size()) {
                setShown(openSlots[i], true);
            }
        }
    }
}

void Inventory::OpenSlotBackpack() {
    for (std::size_t i = 0; i < closeBackPack.size(); ++i) {
        const bool open = static_cast<int>(i) < backPack_slots;
        setShown(closeBackPack[i], !open);
        if (Slot* s = at(backPackSlots, i)) {
            s->gameObject().setActive(open);
        }
    }
}

void Inventory::RewardOpenSlots() {
    RequestRewardedVideo("rewardSlot");
}

void Inventory::RewardSlots() {
    // Never past the three slots there are to unlock.
    if (OpenSlots() < kMaxOpenSlots) {
        open_slots = OpenSlots() + 1;
    }
    OpenSlot();
}

void Inventory::button_take() {
    engine::RaycastHit hit;
    if (!inventory::CastScreenCentre(kTakeReach, hit)) {
        Action = false;
        return;
    }
    engine::GameObject* object = hit.gameObject();
    if (Item* item = object->getComponent<Item>()) {
        takeFromWorld(*item);
        // Only a pick-up that happened moves the tutorial on.
        if (item->gameObject().parent()) {
            inventory::AdvanceTutorial(2, 3);
        }
        SaveInventory();
    } else if (object->compareTag("Recycle") && HotbarSlots::instance) {
        HotbarSlots::instance->SellObj();
    } else {
        OpenDeadEnemy(*object);
    }
    Action = object->compareTag("Door");
}

bool Inventory::OpenDeadEnemy(engine::GameObject& object) {
    if (!object.compareTag("Enemy")) {
        return false;
    }
    EnemyController* enemy = object.getComponent<EnemyController>();
    if (!enemy) {
        enemy = object.getComponentInParent<EnemyController>();
    }
    BoxController* panel = BoxController::instance.get();
    // What a dead road ant or spider left is taken through the box panel,
    // as long as its storage holds something.
    if (!enemy || enemy->hp > 0.f || !panel || !BoxController::HoldsItems(enemy->id_box)) {
        return false;
    }
    panel->OpenBox(true, enemy->id_box, &enemy->gameObject());
    return true;
}

void Inventory::takeFromWorld(Item& item) {
    // Read before the take: a taken item leaves the world and its stack may merge.
    const glm::vec3 where = item.transform().position();
    const int count = item.amountInStack;
    const std::string name = item.name_item;
    const engine::GameObject* before = item.gameObject().parent();
    AddItem(&item, nullptr);
    if (item.gameObject().parent() != before) {
        engine::audio().playAt("take", where);
        Feedback::Taken(count, name, &where);
    }
}

void Inventory::SaveInventory() {
    if (SaveSystem* save = SaveSystem::instance.get()) {
        save->SaveInventory();
    }
}

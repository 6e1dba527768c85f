/*
 * Keeps item storages in the save store under numbered keys and shows one of them at a time in a
 * shared panel. OpenBox picks the storage and LoadBoxLoot turns its records into hidden item
 * copies inside the slots; after drags and takes, SaveBoxLoot writes the slots back. The fields
 * m_open, box, idBox and lootBox say whose storage the slots show, so they must change only after
 * the old contents are saved and removed. A loot storage found empty at closing or after a take is
 * deleted, while an ordinary box keeps its number.
 */
#include "world/BoxController.h"

#include "core/SaveSystem.h"
#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/records.h"
#include "engine/text/text.h"
#include "inventory/ErrorSystem.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "services/VideoButton.h"
#include "world/BoxWithLoot.h"

#include <algorithm>

engine::Ref<BoxController> BoxController::instance;

using engine::setShown;

namespace {

// Keys carry plain ASCII digits whatever the culture.
std::string lootKey(int n, const char* what) {
    return "lootbox_id_" + std::to_string(n) + "_" + what;
}

std::string boxKey(int n, const char* what) {
    return "box_id_" + std::to_string(n) + "_" + what;
}

template <class T> T* at(const std::vector<engine::Ref<T>>& list, std::size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

} // namespace

void BoxController::afterAwake() {
    instance = this;
}

// References already set win over the global instances. Later methods repeat this fallback, so
// they do not depend on start() having run.
void BoxController::start() {
    if (!inventory) {
        inventory = Inventory::instance;
    }
    if (!saveSystem) {
        saveSystem = SaveSystem::instance;
    }
    for (auto& s : Slots) {
        if (s) {
            s->CustomStart();
        }
    }
}

void BoxController::update() {
    if (!m_open) {
        return;
    }
    // An empty box reference alone is not enough: a storage may be opened without any object.
    // m_hadBox tells that case from an object that has since gone.
    if (m_hadBox && (!box || box->destroyPending())) {
        // The body whose storage this was is removed, and its storage with
        // it: nothing here may be saved back, nor stay in the slots.
        engine::logWarning("box panel: the object of storage " + std::to_string(idBox) +
                           " is gone; the panel closes");
        m_open = false;
        emptySlots();
        showPanel(false);
        return;
    }
    // Icons and counts follow what drags and takes left in the panel.
    for (auto& s : Slots) {
        if (s) {
            s->CheckForItem();
        }
    }
}

// With more locked slots than slots, say 4 against 6, the difference of -2 is raised to 0; the
// upper bound is what a storage can save.
int BoxController::LootSlots() const {
    // The locked row stays shut in loot-box mode: what lay there would not show.
    const int open = static_cast<int>(Slots.size()) - static_cast<int>(CloseSlots.size());
    return std::clamp(open, 0, kStorageSlots);
}

void BoxController::fields(engine::FieldVisitor& v) {
    v.field("Slots", Slots);
    v.field("CloseSlots", CloseSlots);
    v.field("backgroundCloseSlots", backgroundCloseSlots);
    v.field("VideoSlots", VideoSlots);
    v.field("backgroundVidoSlots", backgroundVidoSlots);
    v.field("inventory", inventory);
    v.field("saveSystem", saveSystem);
}

// ---------------------------------------------------------------- storage

std::string BoxController::SlotKey(bool lootBox, int n, int k) {
    // SlotKey(true, 3, 0) gives "lootbox_id_3_boxSlots_0".
    return (lootBox ? "lootbox_id_" : "box_id_") + std::to_string(n) + "_boxSlots_" +
           std::to_string(k);
}

// Returns the lowest free number: with 0 and 2 taken it gives 1. The number is claimed before
// returning, so the next call cannot hand it out again; it stays taken until DestroyLootBox.
int BoxController::GetIDLootBox() {
    engine::SaveStore& store = engine::store();
    int n = 0;
    while (store.hasKey(lootKey(n, "have"))) {
        ++n;
    }
    store.setInt(lootKey(n, "have"), 1);
    return n;
}

// Tells a storage that has been filled from one that is only reserved. The mark is set even when
// there was nothing to put in.
bool BoxController::haveSpawn(int n) {
    return engine::store().hasKey(lootKey(n, "spawn"));
}

// Null entries use up no slot, so the records are packed from slot 0: null, A, B go to slots 0 and
// 1. Slots beyond the last item are not cleared here.
void BoxController::SpawnLootToBox(int n, const std::vector<engine::Ref<Item>>& items) {
    engine::SaveStore& store = engine::store();
    int k = 0;
    for (const auto& ref : items) {
        const Item* item = ref.get();
        if (!item) {
            continue;
        }
        if (k >= kStorageSlots) {
            // Deleting a storage removes only its first slots: more would linger.
            engine::logWarning("loot storage " + std::to_string(n) + " holds " +
                               std::to_string(kStorageSlots) + " slots; the rest is left out");
            break;
        }
        // The record is id/amount/health, the three fields LoadBoxLoot insists on.
        store.setText(SlotKey(true, n, k++), engine::text::formatInt(item->itemID) + "/" +
                                                 engine::text::formatInt(item->amountInStack) +
                                                 "/" + engine::text::formatFloat(item->hp));
    }
    store.setInt(lootKey(n, "spawn"), 1);
}

// Removes the contents and the filled mark but not the "have" key, so the number remains taken.
void BoxController::DeleteLootInBox(int n) {
    engine::SaveStore& store = engine::store();
    for (int k = 0; k < kStorageSlots; ++k) {
        store.deleteKey(SlotKey(true, n, k));
    }
    store.deleteKey(lootKey(n, "spawn"));
}

// Frees the number for GetIDLootBox. The contents have to go with it, or the next holder of the
// number would open with the old items.
void BoxController::DestroyLootBox(int n) {
    DeleteLootInBox(n);
    engine::store().deleteKey(lootKey(n, "have"));
}

// Looks only at whether keys exist, so a record that LoadBoxLoot would skip still counts as an
// item.
bool BoxController::HoldsItems(int n) {
    const engine::SaveStore& store = engine::store();
    for (int k = 0; k < kStorageSlots; ++k) {
        if (store.hasKey(SlotKey(true, n, k))) {
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------ panel

bool BoxController::PanelShown() const {
    // Repeats the test from update(), because the object can go between two updates and a save in
    // that gap must be refused.
    if (!m_open || (m_hadBox && (!box || box->destroyPending()))) {
        return false;
    }
    const Inventory* inv = inventory ? inventory.get() : Inventory::instance.get();
    const engine::GameObject* panel = inv ? inv->boxPanel.get() : nullptr;
    // With no panel object to ask, an open box counts as shown.
    return !panel || panel->activeSelf();
}

// The box and equipment panels trade places. Hiding the box leaves the inventory screen itself as
// it is.
void BoxController::showPanel(bool shown) {
    Inventory* inv = inventory ? inventory.get() : Inventory::instance.get();
    if (!inv) {
        return;
    }
    setShown(inv->boxPanel, shown);
    setShown(inv->equipPanel, !shown);
    if (shown) {
        // The panel lives on the inventory screen: the player must see it.
        setShown(inv->inventoryObject, true);
    }
}

void BoxController::OpenBox(bool lootBox_, int n, engine::GameObject* object) {
    if (m_open) {
        ClearBoxPanel(); // what the previous box shows goes back to its storage
    }
    // These fields are replaced only after the clear above, since SaveBoxLoot and destroyStorage
    // read them to know which storage they act on.
    box = object;
    m_hadBox = object != nullptr;
    idBox = n;
    lootBox = lootBox_;
    if (lootBox) {
        countCloseSlots = 0;
        countVideoSlots = 6;
    } else {
        const engine::SaveStore& store = engine::store();
        countCloseSlots = store.getInt(boxKey(n, "countCloseSlots"), 0);
        countVideoSlots = store.getInt(boxKey(n, "countVideoSlots"), 0);
    }
    // m_open is still false here, so a save requested while the slots are half filled does nothing
    // and cannot erase records not yet loaded.
    LoadBoxLoot();
    m_open = true;
    engine::audio().play("box_open");
    showPanel(true);
    OpenCloseSlots();
    OpenVideoSlots();
}

// A record that cannot be used is logged and skipped, and the remaining slots still load.
void BoxController::LoadBoxLoot() {
    const engine::SaveStore& store = engine::store();
    const SaveSystem* save = saveSystem ? saveSystem.get() : SaveSystem::instance.get();
    engine::Scene& scene = engine::scene();
    // SaveBoxLoot uses the same bound, so a panel slot beyond the storage size is neither loaded
    // nor saved.
    const int count = std::min(static_cast<int>(Slots.size()), kStorageSlots);
    for (int k = 0; k < count; ++k) {
        const std::string key = SlotKey(lootBox, idBox, k);
        Slot* slot = Slots[static_cast<std::size_t>(k)].get();
        if (!slot || !store.hasKey(key)) {
            continue;
        }
        const std::string text = store.getText(key);
        auto skip = [&](const std::string& why) {
            engine::logWarning(key + " record '" + text + "' " + why + "; skipped");
        };
        const std::vector<std::string_view> f = engine::records::split(text, '/');
        if (f.size() != 3) {
            skip(f.size() < 3 ? "is short" : "has extra fields");
            continue;
        }
        const std::optional<int> id = engine::text::parseInt(f[0]);
        const std::optional<int> amount = engine::text::parseInt(f[1]);
        const std::optional<float> hp = engine::text::parseFloat(f[2]);
        if (!id || !amount || !hp) {
            skip("does not parse");
            continue;
        }
        const Item* kind = save ? save->TemplateOf(*id) : nullptr;
        if (!kind) {
            skip("names an item outside the catalogue");
            continue;
        }
        if (*amount < 1) {
            skip("holds an empty stack");
            continue;
        }
        if (Slot::HoldsItem(slot->gameObject())) {
            skip("finds its slot taken");
            continue;
        }
        {
            // Hidden before it wakes: an item in a slot never joins the world.
            engine::Scene::Batch batch(scene);
            engine::GameObject* copy = scene.instantiate(kind->gameObject(), &slot->gameObject());
            copy->setActive(false);
            Item* item = copy->getComponent<Item>();
            // A recorded 50 of an item that stacks to 20 becomes 20. A maximum below 1 is treated
            // as 1, so a valid record never yields an empty stack.
            item->amountInStack = std::min(*amount, std::max(kind->maxStackSize, 1));
            if (item->amountInStack != *amount) {
                engine::logWarning(key + " record '" + text + "' holds more than a stack of " +
                                   kind->name_item + "; kept " +
                                   std::to_string(item->amountInStack));
            }
            item->hp = *hp;
        }
        // The batch has closed by now, so the slot refreshes from a copy that is already hidden
        // and filled in.
        slot->CheckForItem();
    }
}

void BoxController::SaveBoxLoot() {
    // Only what the panel shows for its own box: a save of a closed or
    // cleared panel would erase a storage it no longer shows.
    if (!PanelShown()) {
        return;
    }
    engine::SaveStore& store = engine::store();
    const int count = std::min(static_cast<int>(Slots.size()), kStorageSlots);
    for (int k = 0; k < count; ++k) {
        const std::string key = SlotKey(lootBox, idBox, k);
        const Slot* slot = Slots[static_cast<std::size_t>(k)].get();
        const Item* item = slot ? Slot::ItemIn(slot->gameObject()) : nullptr;
        if (item) {
            const std::string record = engine::text::formatInt(item->itemID) + "/" +
                                       engine::text::formatInt(item->amountInStack) + "/" +
                                       engine::text::formatFloat(item->hp);
            // An unchanged record is not written again.
            if (!store.hasKey(key) || store.getText(key) != record) {
                store.setText(key, record);
            }
        } else if (slot && store.hasKey(key)) {
            // An empty slot loses its record, but a slot reference that is itself missing leaves
            // its key alone.
            store.deleteKey(key);
        }
    }
}

// With countCloseSlots at 2, entries 0 and 1 lose the cover's fourth child and show their slots;
// later ones stay covered. A cover with fewer children is left as it is.
void BoxController::OpenCloseSlots() {
    for (std::size_t a = 0; a < backgroundCloseSlots.size(); ++a) {
        const bool open = static_cast<int>(a) < countCloseSlots;
        if (engine::GameObject* cover = backgroundCloseSlots[a].get();
            cover && cover->childCount() > 3) {
            cover->child(3)->setActive(!open);
        }
        if (a < CloseSlots.size()) {
            setShown(CloseSlots[a], open);
        }
    }
}

// Cover 0 stands for the first five slots and each later cover i for slot i + 4. With a count of
// 3, slots 0 to 6 are shown and slot 7 onward is hidden.
void BoxController::OpenVideoSlots() {
    const std::size_t covers = backgroundVidoSlots.size();
    for (std::size_t i = 1; i < covers; ++i) {
        const bool first = countVideoSlots >= 1;
        setShown(backgroundVidoSlots[0], !first);
        for (std::size_t s = 0; s < 5 && s < VideoSlots.size(); ++s) {
            setShown(VideoSlots[s], first);
        }
        const bool open = static_cast<int>(i) < countVideoSlots;
        if (engine::GameObject* cover = backgroundVidoSlots[i].get();
            cover && cover->childCount() > 4) {
            cover->child(4)->setActive(!open);
        }
        if (i + 4 < VideoSlots.size()) {
            setShown(VideoSlots[i + 4], open);
        }
    }
}

// The order of the list is the order in which ButTakeAll fills it: always-open slots first, then
// the backpack up to its unlocked count. A negative count is read as 0.
std::vector<Slot*> BoxController::freeInventorySlots() const {
    std::vector<Slot*> free;
    const Inventory* inv = inventory ? inventory.get() : Inventory::instance.get();
    if (!inv) {
        return free;
    }
    auto empty = [](const Slot* s) { return s && !Slot::HoldsItem(s->gameObject()); };
    for (const auto& ref : inv->alwaysOpenSlots) {
        if (empty(ref.get())) {
            free.push_back(ref.get());
        }
    }
    const int open = std::max(inv->backPack_slots, 0);
    for (std::size_t i = 0; i < inv->backPackSlots.size() && static_cast<int>(i) < open; ++i) {
        if (empty(inv->backPackSlots[i].get())) {
            free.push_back(inv->backPackSlots[i].get());
        }
    }
    return free;
}

void BoxController::ButTakeAll() {
    if (!PanelShown()) {
        return;
    }
    // The list is taken once, before anything moves, and next steps past each slot used, so no
    // slot receives two items. Each item takes a whole slot and is not merged into an existing
    // stack. With three items and two free slots, the third stays and the slot error is raised.
    std::vector<Slot*> free = freeInventorySlots();
    std::size_t next = 0;
    bool left = false;
    for (const auto& ref : Slots) {
        Slot* slot = ref.get();
        Item* item = slot ? Slot::ItemIn(slot->gameObject()) : nullptr;
        if (!item) {
            continue;
        }
        if (next >= free.size()) {
            left = true; // stays in the box, which keeps it
            continue;
        }
        Slot* target = free[next++];
        item->gameObject().setParent(&target->gameObject());
        target->CheckForItem();
        slot->CheckForItem();
    }
    // The inventory is saved first, because SaveBoxLoot then deletes the records of the slots just
    // emptied.
    Inventory::SaveInventory();
    SaveBoxLoot();
    if (left) {
        if (ErrorSystem* errors = ErrorSystem::instance.get()) {
            errors->ErrorSlot();
        }
    } else {
        CheckClearedBox();
    }
}

// Missing slot references count as empty.
bool BoxController::PanelEmpty() const {
    return std::none_of(Slots.begin(), Slots.end(), [](const engine::Ref<Slot>& s) {
        return s && Slot::ItemIn(s->gameObject());
    });
}

void BoxController::destroyStorage() {
    engine::GameObject* object = box.get();
    if (object && !object->getComponent<BoxWithLoot>()) {
        // A dead enemy's body: its number stays taken until the body's own
        // removal frees it, so no new storage can be handed it meanwhile.
        DeleteLootInBox(idBox);
    } else {
        // Also taken when the storage has no object: the keys still go, and only the destroy is
        // skipped.
        DestroyLootBox(idBox);
        if (object) {
            engine::scene().destroy(object);
        }
        if (SaveSystem* save = saveSystem ? saveSystem.get() : SaveSystem::instance.get()) {
            save->Save_LootBox();
        }
    }
    // With box cleared and m_hadBox still set, the storage reads as gone, so both callers turn
    // m_open off right afterwards.
    box = nullptr;
}

// Removes the item objects only and leaves the store untouched, so anything worth keeping must be
// saved beforehand. Returns how many items were removed.
int BoxController::emptySlots() {
    int count = 0;
    for (const auto& ref : Slots) {
        Slot* slot = ref.get();
        Item* item = slot ? Slot::ItemIn(slot->gameObject()) : nullptr;
        if (!item) {
            continue;
        }
        ++count;
        // Out of the slot at once, so a panel opened again this frame finds
        // its slots empty.
        item->gameObject().setParent(nullptr);
        engine::scene().destroy(&item->gameObject());
        slot->CheckForItem();
    }
    return count;
}

void BoxController::ClearBoxPanel() {
    if (!m_open) {
        return;
    }
    // The save has to come before the emptying: run on emptied slots, it would delete the
    // storage's records.
    SaveBoxLoot();
    const int count = emptySlots();
    // Nothing was in the slots, so the loot storage is used up. An ordinary box is kept even when
    // empty.
    if (count == 0 && lootBox) {
        destroyStorage();
    }
    m_open = false;
    showPanel(false);
}

// Closes a loot box as soon as its last item is taken. Other boxes stay open when empty, so items
// can be put back.
void BoxController::CheckClearedBox() {
    if (!m_open || !lootBox || !PanelEmpty()) {
        return;
    }
    destroyStorage();
    m_open = false;
    // Nothing is left to show; the equipment panel comes back.
    showPanel(false);
}

void BoxController::ButRewardVideoSlot() {
    RequestRewardedVideo("RewardVideoSlotBox");
}

// The new count is stored at once under this box's key, where OpenBox reads it the next time an
// ordinary box is opened.
void BoxController::RewardVideoSlot() {
    countVideoSlots += 1;
    engine::store().setInt(boxKey(idBox, "countVideoSlots"), countVideoSlots);
    OpenVideoSlots();
}

#pragma once
// The inventory manager: owns the slot arrays, decides where a new item goes,
// counts and consumes items by kind, unlocks extra hand slots, toggles the
// inventory screen and performs the take action.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/store/stored.h"
#include "engine/ui/text.h"
#include "inventory/Slot.h"

#include <vector>

class Item;

class Inventory : public engine::Script<Inventory> {
public:
    static constexpr int kHandSlots = 5;
    static constexpr int kMaxOpenSlots = 3; // extra hand slots a video can unlock
    static constexpr float kTakeReach = 6.f;

    // Scene values and state, in declaration order.
    engine::Ref<engine::GameObject> inventoryObject;          // the screen; Tab toggles it
    engine::Ref<engine::GameObject> craftObject, buildObject; // read by no script
    engine::Ref<engine::GameObject> equipPanel, boxPanel;     // switched by the box view
    float distance = 2.f;                                     // reach of the pick-up key, units
    std::vector<engine::Ref<Slot>> slots;        // the player's possessions; counted and refreshed
    std::vector<engine::Ref<Slot>> equipSlots;   // each also carries an EquipmentSlot
    std::vector<engine::Ref<Slot>> fastbarSlots; // hand slots in hotbar order; new items go here
    std::vector<engine::Ref<engine::GameObject>>
        equipInventSlots;                                        // where the use button puts tools
    std::vector<engine::Ref<engine::GameObject>> equipSlotsHand; // read by no script
    engine::Ref<engine::GameObject> handSlots, handSlotsBackground; // read by no script
    std::vector<engine::Ref<engine::GameObject>> but_openSlot;      // 0: the unlock control
    std::vector<engine::Ref<engine::GameObject>>
        openSlots; // per unlockable hand slot, from the third
    std::vector<engine::Ref<engine::GameObject>> closePanel; // same indexing
    std::vector<engine::Ref<Slot>> alwaysOpenSlots; // free space beside the open backpack slots
    int backPack_slots = 0;                         // open backpack slots; not saved
    std::vector<engine::Ref<Slot>> backPackSlots;
    std::vector<engine::Ref<engine::GameObject>> closeBackPack; // per backpack slot: its cover
    static engine::Ref<Inventory> instance;
    engine::Ref<engine::Text> armorLabel;
    bool Action = false; // the take action hit a door: the door roll may run

    // Extra hand slots unlocked by rewarded videos, 0 to 3. Read it through
    // OpenSlots(), which holds a damaged stored value to that range.
    engine::StoredInt open_slots{"open_slots", 0};
    int OpenSlots() const;

    void afterAwake() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void AddItem(Item* itemToBeAdded, Item* startingItem);
    int GetItemAmount(int id) const;
    void RemoveItemAmount(int id, int amountToRemove);
    int CheckFreeSlots() const;
    void OpenSlot();
    void OpenSlotBackpack();
    void RewardOpenSlots();
    void RewardSlots();
    void button_take();
    void button_inventory() {}
    void button_craft() {}
    void button_build() {}

    // Whether hand slot k may receive items now.
    bool HandSlotUsable(int k) const;
    // The take action on a dead enemy whose storage holds items opens the
    // box panel on it; false for anything else.
    bool OpenDeadEnemy(engine::GameObject& object);
    // Stores the hand slots through the world save, when there is one.
    static void SaveInventory();

private:
    // A loose item in the world into the hands, heard and shown when it lands.
    void takeFromWorld(Item& item);
};

#pragma once
// Numbered loot storage and the box panel. A storage number n is free, then
// taken ("lootbox_id_<n>_have"), then filled ("lootbox_id_<n>_spawn" and one
// "lootbox_id_<n>_boxSlots_<k>" = itemID/amountInStack/hp record per slot),
// and finally destroyed, after which it is handed out again, lowest first.
// The storage operations touch only the store, so they work without a panel
// in the scene. The panel shows one storage at a time in its slots.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <string>
#include <vector>

class Inventory;
class Item;
class SaveSystem;
class Slot;

class BoxController : public engine::Script<BoxController> {
public:
    static constexpr int kStorageSlots = 20; // k = 0 .. 19 of a storage

    // Scene values and state, in declaration order.
    int idBox = 0;
    bool lootBox = true; // loot-box mode ("lootbox_id_") or storage-box mode ("box_id_")
    engine::Ref<engine::GameObject> box; // the world object of the open box
    std::vector<engine::Ref<Slot>> Slots;
    std::vector<engine::Ref<engine::GameObject>> CloseSlots, backgroundCloseSlots;
    int countCloseSlots = 0;
    std::vector<engine::Ref<engine::GameObject>> VideoSlots, backgroundVidoSlots;
    int countVideoSlots = 0;
    engine::Ref<Inventory> inventory;
    engine::Ref<SaveSystem> saveSystem;
    static engine::Ref<BoxController> instance;

    void afterAwake() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    // Loot storage.
    static int GetIDLootBox();
    static bool haveSpawn(int n);
    static void SpawnLootToBox(int n, const std::vector<engine::Ref<Item>>& items);
    static void DeleteLootInBox(int n);
    static void DestroyLootBox(int n);
    // Whether storage n holds at least one slot record (loot-box mode).
    static bool HoldsItems(int n);
    static std::string SlotKey(bool lootBox, int n, int k);

    // The panel.
    void OpenBox(bool lootBox, int n, engine::GameObject* object);
    void LoadBoxLoot();
    void SaveBoxLoot();
    void OpenCloseSlots();
    void OpenVideoSlots();
    void ButTakeAll();
    void ClearBoxPanel();
    void CheckClearedBox();
    void ButRewardVideoSlot();
    void RewardVideoSlot();

    // Whether the panel is shown for the box opened last (idBox, lootBox).
    bool PanelShown() const;
    // Whether a box is open in the panel (opened, not yet cleared or emptied).
    bool IsOpen() const { return m_open; }
    // The slots a loot box may fill: all but the locked row, at most 20.
    int LootSlots() const;
    // Whether no panel slot holds an item.
    bool PanelEmpty() const;

private:
    void showPanel(bool shown);
    std::vector<Slot*> freeInventorySlots() const;
    // The emptied storage goes, and with it the loot box that held it.
    void destroyStorage();
    // Destroys the items in the panel's slots; how many there were.
    int emptySlots();

    bool m_open = false;   // OpenBox ran and neither ClearBoxPanel nor the emptying since
    bool m_hadBox = false; // opened on an object, so its going closes the panel
};

#pragma once
// The parts of the world made of objects rather than single numbers: where
// the player stands and what lies in every slot. Written to the store as
// "/"-joined records whenever what the player holds changes, rebuilt before
// the first frame of every load of the game scene, and cleared for the
// restart flows.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

class Item;

class SaveSystem : public engine::Script<SaveSystem> {
public:
    // Scene values, in declaration order.
    std::vector<engine::Ref<engine::GameObject>> handSlots;   // the hand cells, hotbar order
    std::vector<engine::Ref<engine::GameObject>> prefabItems; // item templates by itemID
    engine::Ref<engine::GameObject> playerTransform; // its local position is "PlayerPosition"
    static engine::Ref<SaveSystem> instance;
    // The other cells whose items survive a restart, stored like the hand
    // cells under "bagSlots_<i>", "backpackSlots_<i>" and "equipSlots_<i>".
    std::vector<engine::Ref<engine::GameObject>> bagSlots;       // always open
    std::vector<engine::Ref<engine::GameObject>> backpackSlots;  // open while a backpack is worn
    std::vector<engine::Ref<engine::GameObject>> equipmentSlots; // each with an EquipmentSlot
    // A stored position outside this box (world units) is dropped: the player
    // would fall in the void at every start.
    glm::vec3 worldMin{-1000.f, -100.f, -1000.f};
    glm::vec3 worldMax{1000.f, 1000.f, 1000.f};
    // Items lying loose that the player let go of or felled free (thrown away,
    // dropped by a node), in save order. Stored as "map0_loose_objects" and
    // "map0_loose_<i>" = itemID/amount/hp/x/y/z, so that what lies about
    // survives a restart; loot points keep their own pick-ups.
    std::vector<engine::Ref<Item>> looseItems;
    static constexpr std::size_t kMaxLooseItems = 100; // past it the oldest rots away

    void afterAwake() override;
    void start() override;
    void lateUpdate() override;
    void fields(engine::FieldVisitor& v) override;

    // "handSlots_<i>" = itemID/amountInStack/hp for every hand cell that
    // holds an item, the key of an empty cell deleted; the other cells alike.
    void SaveInventory();
    void LoadInventory();
    void LoadPlayerPosition();
    void ClearlayerPosition();
    void ClearInventory();
    // One more postbox delivery: "PostBoxElement_<n>" = id_obj/count.
    void AddPostbox(int id_obj, int count);
    // An item now lying loose in the world joins the stored loose items.
    void KeepLoose(Item* item);
    void SaveLoose();
    void LoadLoose();

    static std::string HandSlotKey(int index);
    // The stack a cell holds: its fourth child's Item, unless that is going
    // away at the end of this frame.
    static Item* HeldItem(const engine::GameObject& cell);

    // A stored slot record that passed its checks.
    struct SlotRecord {
        int itemID = 0;
        int amount = 0;
        float hp = 0.f;
        bool clamped = false; // the stored stack was larger than the kind allows
    };

private:
    enum class Cells { Hand, Bag, Backpack, Equipment };
    struct CellList {
        Cells kind;
        const char* prefix;
        std::vector<engine::Ref<engine::GameObject>>* cells;
    };
    std::vector<CellList> cellLists();
    // A record of `fields` fields: itemID/amountInStack/hp checked against the
    // catalogue, then the rest as floats into `rest`; nullopt, logged, if bad.
    std::optional<SlotRecord> readRecord(const std::string& key, std::size_t fields,
                                         std::vector<float>* rest);
    bool acceptsHere(Cells kind, std::size_t index, const engine::GameObject& cell,
                     const Item& prefab) const;
    engine::GameObject* freeOpenCell(const Item& prefab);
    void putInCell(engine::GameObject& cell, const SlotRecord& record);
    void applyEquipment();

    // Set by the clearing operations: from then on until the scene reload
    // that follows them, nothing may write the cleared keys again.
    bool m_handSlotsCleared = false;
    bool m_looseChanged = false; // KeepLoose added one since the last SaveLoose
    int m_looseStored = 0;       // entries the store holds, so a shrunk list deletes the rest
    bool m_positionCleared = false;
    bool clearedForReload(bool flag) const;
};

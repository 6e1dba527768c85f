#pragma once
// The parts of the world made of objects rather than single numbers: where
// the player stands, what lies in every slot and which built objects stand. Written to the store as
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
    // The built objects in the world, in save order; an entry whose object is
    // destroyed reads as none and keeps its place until the next load.
    std::vector<engine::Ref<engine::GameObject>> buildElements;
    // Built-object templates by their BuildElement's type_elements.
    std::vector<engine::Ref<engine::GameObject>> buildPrefabs;
    // A stored count above it is read as it: a damaged count must not stall
    // the start on millions of missing records.
    static constexpr int kMaxBuildObjects = 1000;
    // The loot boxes lying in the world, in save order; enemies that drop a
    // box append it. Stored as "map0_loot_objects" and "map0_loots_<i>".
    std::vector<engine::Ref<engine::GameObject>> lootElements;
    // Loot-box templates by their BoxWithLoot's type_box.
    std::vector<engine::Ref<engine::GameObject>> lootsPrefabs;

    void afterAwake() override;
    void start() override;
    void lateUpdate() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;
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

    // "map0_build_objects" = entries, "map0_objects_<i>" = type/position/
    // rotation/scale/hp/max_hp, or "null" for an entry that is none.
    void Save_obj();
    void Load_obj();
    // Stores the build list of the registered instance. Run whenever the list
    // changes and at pause and quit, so the list restored is the last one.
    static void ClearBuildPull();
    static std::string BuildObjectKey(int index);
    // "map0_loot_objects" = entries, "map0_loots_<i>" = type|position|
    // rotation|scale|OpenTime|id_box, or "null" for an entry that is none.
    void Save_LootBox();
    void Load_Loot();
    static std::string LootObjectKey(int index);

    static std::string HandSlotKey(int index);
    // The item template of a kind (prefabItems[itemID]), or null outside the
    // catalogue; with no world save in the scene, null too.
    const Item* TemplateOf(int itemID) const;
    static const Item* CatalogueItem(int itemID);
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
    // Which build entries were live at the last store of the list.
    std::vector<bool> m_buildStored;
    bool buildListChanged() const;
    // Which loot entries were live at the last store of the list.
    std::vector<bool> m_lootStored;
    bool lootListChanged() const;
    bool clearedForReload(bool flag) const;
};

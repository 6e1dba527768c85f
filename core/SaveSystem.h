#pragma once
// The parts of the world made of objects rather than single numbers: where
// the player stands and what lies in the hand slots. Written to the store as
// "/"-joined records when the inventory asks, rebuilt before the first frame
// of every load of the game scene, and cleared for the restart flows.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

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

    void afterAwake() override;
    void start() override;
    void lateUpdate() override;
    void fields(engine::FieldVisitor& v) override;

    // "handSlots_<i>" = itemID/amountInStack/hp for every cell that holds an
    // item; the key of an empty cell is deleted.
    void SaveInventory();
    void LoadInventory();
    void LoadPlayerPosition();
    void ClearlayerPosition();
    void ClearInventory();
    // One more postbox delivery: "PostBoxElement_<n>" = id_obj/count.
    void AddPostbox(int id_obj, int count);

    static std::string HandSlotKey(int index);
    // The stack a hand cell holds: its fourth child's Item, unless that is
    // going away at the end of this frame.
    static Item* HeldItem(const engine::GameObject& cell);

private:
    // Set by the clearing operations: from then on until the scene reload
    // that follows them, nothing may write the cleared keys again.
    bool m_handSlotsCleared = false;
    bool m_positionCleared = false;
    bool clearedForReload(bool flag) const;
};

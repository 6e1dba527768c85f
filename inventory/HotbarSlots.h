#pragma once
// The row of hand slots under the player's thumb: choosing one holds its
// tool or object, or eats a unit of food; it also sells at recycling points.
#include "engine/input/key.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <vector>

class Item;

class HotbarSlots : public engine::Script<HotbarSlots> {
public:
    static constexpr float kSaveDelay = 0.3f; // seconds from a sale to its save

    // Scene values and state, in declaration order.
    std::vector<engine::Ref<engine::GameObject>> slot;          // hotbar slot objects by number
    std::vector<engine::Ref<engine::GameObject>> unstaticItems; // this scene's held models
    int number = 0;                                             // the chosen hotbar number
    std::vector<engine::Ref<engine::GameObject>> focusFrame;    // per number: its frame
    // The held models in use, by an item's equipmentIndex; kept across loads
    // when a scene brings none of its own.
    static std::vector<engine::Ref<engine::GameObject>> items;
    engine::Ref<engine::GameObject> inventory; // the screen; buttons do nothing while shown
    engine::Key key = engine::Key::Digit1, key2 = engine::Key::Digit2, key3 = engine::Key::Digit3,
                key4 = engine::Key::Digit4, key5 = engine::Key::Digit5, key6 = engine::Key::Digit6,
                key7 = engine::Key::Digit7, key8 = engine::Key::Digit8;
    static engine::Ref<HotbarSlots> instance;
    float sec = 0.f;   // time since the delayed save was requested
    bool save = false; // a delayed save is pending

    void afterAwake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;
    void fields(engine::FieldVisitor& v) override;

    void button_slot(int num);
    void Equip();
    void SellObj();

    // Whether the item is the one in use, still in the hand cell it was
    // taken up from.
    bool InHand(const Item* item) const;

private:
    // A hotbar number chosen by its button or key: Equip and the tutorial.
    void chooseSlot(int num);
    void flushDelayedSave();
    void hideHeldModels();
    void holdModel(int equipmentIndex);

    // The cell whose item is held; a held item that leaves it leaves the hand.
    engine::Ref<engine::GameObject> m_heldCell;
};

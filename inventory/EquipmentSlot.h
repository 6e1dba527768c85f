#pragma once
// An armour or backpack slot of the equipment panel, beside its Slot: turns
// what it holds into the player's armour values or open backpack slots.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <string>
#include <vector>

class Inventory;

class EquipmentSlot : public engine::Script<EquipmentSlot> {
public:
    // Scene values, in declaration order.
    std::string equipmentType;                          // "head", "body", "pants" or "backpack"
    std::vector<engine::Ref<engine::GameObject>> items; // worn models
    engine::Ref<Inventory> inv;
    int last_armor = 0; // read by no script

    void fields(engine::FieldVisitor& v) override;

    void Equip();
};

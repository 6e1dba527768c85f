#pragma once
// One stack of one kind of item. Loose in the world it is a shown object with
// a collider; held, it is the hidden fourth child of a slot. Every value comes
// from the item's template except the two constructor defaults; at run time
// only amountInStack and hp change.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <string>

class Item : public engine::Script<Item> {
public:
    // Scene values, in declaration order.
    // "Axe" (a tool: its damage becomes the player's), "Loot" (held without
    // changing damage), "Food", "head", "body", "pants", "backpack"; empty
    // for plain resources.
    std::string equipmentType;
    int equipmentIndex = 0;   // "Axe" and "Loot": index into the hotbar's held models
    std::string itemSprite;   // icon picture
    std::string typeSprite;   // background picture of a slot holding it
    std::string name_item;    // display name
    std::string discription;  // display description
    int amountInStack = 1;    // units in this stack
    int maxStackSize = 64;    // largest stack
    int itemID = 0;           // kind; index into the item catalogue
    float damage = 0.f;       // to resource nodes per hit while held
    float damage_enemy = 0.f; // to enemies per hit while held
    float add_hp = 0.f;       // per unit eaten
    float add_food = 0.f;
    float add_water = 0.f;
    float max_hp = 0.f;    // full durability; <= 0: none
    float hp = 0.f;        // durability left; a tool hit on a node takes 1
    int armor = 0;         // per cent while worn
    int backpack_slot = 0; // backpack slots opened while worn
    int price = 0;         // progress gained when sold

    // Runs only while the item lies loose in the world (held items are hidden).
    void update() override;
    void fields(engine::FieldVisitor& v) override;
};

/*
 * Hands an item's values to the field visitor and, on each update, removes a stack that is used up
 * and then asks for a save.
 */
#include "inventory/Item.h"

#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "inventory/Inventory.h"

void Item::fields(engine::FieldVisitor& v) {
    v.field("equipmentType", equipmentType);
    v.field("equipmentIndex", equipmentIndex);
    v.field("itemSprite", itemSprite);
    v.field("typeSprite", typeSprite);
    v.field("name_item", name_item);
    v.field("discription", discription);
    v.field("amountInStack", amountInStack);
    v.field("maxStackSize", maxStackSize);
    v.field("itemID", itemID);
    v.field("damage", damage);
    v.field("damage_enemy", damage_enemy);
    v.field("add_hp", add_hp);
    v.field("add_food", add_food);
    v.field("add_water", add_water);
    v.field("max_hp", max_hp);
    v.field("hp", hp);
    v.field("armor", armor);
    v.field("backpack_slot", backpack_slot);
    v.field("price", price);
}

void Item::update() {
    // An empty or worn-out stack lying in the world ends here.
    const bool empty = amountInStack <= 0;
    // Durability counts only when max_hp is above 0: with max_hp 0, hp 0 is normal, while with
    // max_hp 50 it ends the item.
    const bool wornOut = max_hp > 0.f && hp <= 0.f;
    if (empty || wornOut) {
        engine::scene().destroy(&gameObject());
        Inventory::SaveInventory();
    }
}

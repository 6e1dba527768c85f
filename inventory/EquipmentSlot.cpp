/*
 * Turns what an equipment slot holds into player state: one armour part, or the number of backpack
 * slots. Equip works from the slot's present item and overwrites the old values instead of adding
 * to them, so DragInventory can run it over all equipment slots after a move.
 */
#include "inventory/EquipmentSlot.h"

#include "core/PlayerInformation.h"
#include "engine/scene/game_object.h"
#include "engine/text/text.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"

void EquipmentSlot::fields(engine::FieldVisitor& v) {
    v.field("equipmentType", equipmentType);
    v.field("items", items);
    v.field("inv", inv);
    v.field("last_armor", last_armor);
}

void EquipmentSlot::Equip() {
    Inventory* inventory = inv ? inv.get() : Inventory::instance.get();
    PlayerInformation* player = PlayerInformation::instance.get();
    const Item* item = Slot::ItemIn(gameObject());
    if (!item) {
        for (auto& model : items) {
            if (model) {
                model->setActive(false);
            }
        }
    }
    // An empty slot gives 0, so taking a piece off clears its share of the armour.
    const int armor = item ? item->armor : 0;
    if (equipmentType == "backpack") {
        if (inventory) {
            inventory->backPack_slots = item ? item->backpack_slot : 0;
            inventory->OpenSlotBackpack();
        }
    } else if (player && equipmentType == "head") {
        player->armor_head = armor;
    } else if (player && equipmentType == "body") {
        player->armor_body = armor;
    } else if (player && equipmentType == "pants") {
        player->armour_pants = armor;
    }
    // Runs for a slot of any type, the backpack too. Parts of 5, 10 and 3 make the label read
    // "18%".
    if (player && inventory && inventory->armorLabel) {
        // The player sums the parts once a frame; the label must not show
        // last frame's total.
        player->armor = player->armor_head + player->armor_body + player->armour_pants;
        inventory->armorLabel->text = engine::text::formatInt(player->armor) + "%";
    }
}

#include "inventory/DragInventory.h"

#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "engine/audio/audio.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tree.h"
#include "inventory/CraftSystem.h"
#include "inventory/EquipmentSlot.h"
#include "inventory/ErrorSystem.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "world/BoxController.h"

#include <algorithm>

using engine::setShown;

namespace {

void setFrameShown(engine::GameObject* slot, bool shown) {
    if (slot && slot->childCount() > 0) {
        slot->child(0)->setActive(shown);
    }
}

void refresh(engine::GameObject* slotObject) {
    if (Slot* s = slotObject ? slotObject->getComponent<Slot>() : nullptr) {
        s->CheckForItem();
    }
}

// The open box's storage follows every move out of or into its panel, and a
// panel emptied by hand closes the box as Take all does.
void saveBox() {
    BoxController* box = BoxController::instance.get();
    if (!box) {
        return;
    }
    box->SaveBoxLoot();
    if (box->PanelShown() && box->PanelEmpty()) {
        box->CheckClearedBox();
    }
}

bool isBackpackSlot(const engine::GameObject* o) {
    const EquipmentSlot* e = o ? o->getComponent<EquipmentSlot>() : nullptr;
    return e && e->equipmentType == "backpack";
}

} // namespace

void DragInventory::fields(engine::FieldVisitor& v) {
    v.field("inv", inv);
    v.field("inventory", inventory);
    v.field("curSlot", curSlot);
    v.field("curSlotsItem", curSlotsItem);
    v.field("selectSlot", selectSlot);
    v.field("selectItem", selectItem);
    v.field("followMouseImage", followMouseImage);
    v.field("delete_but", delete_but);
    v.field("use_but", use_but);
    v.field("popup_notHaveFreeSlots", popup_notHaveFreeSlots);
    v.field("scroll", scroll);
    v.field("itemName", itemName);
    v.field("itemDescription", itemDescription);
}

Inventory* DragInventory::inventoryManager() const {
    return inv ? inv.get() : Inventory::instance.get();
}

void DragInventory::update() {
    if (!inventory || !inventory->activeInHierarchy()) {
        return;
    }
    refreshButtons();
    const engine::Input& in = engine::input();
    if (in.keyPressed(engine::Key::Q)) {
        if (engine::GameObject* under = GetObjectUnderMouse()) {
            if (Slot* s = under->getComponent<Slot>()) {
                Item* thrown = Slot::ItemIn(*under);
                s->DropItem();
                // It lies in the world now, and stays there across a restart.
                if (SaveSystem* save = SaveSystem::instance.get()) {
                    save->KeepLoose(thrown);
                }
                // Armour or a backpack thrown away stops counting now, not
                // at the next release.
                applyEquipment();
                // Thrown away is gone from the slots after a restart too.
                Inventory::SaveInventory();
                saveBox();
            }
        }
    }
    if (in.mousePressed(engine::MouseButton::Left)) {
        // A press is judged on its own, not by where the last drag began.
        curSlot = nullptr;
        curSlot = GetObjectUnderMouse();
        // The list takes the pointer's moves from the next frame on, before
        // this script runs again; it must not scroll under a dragged item.
        if (scroll && curSlot && Slot::ItemIn(*curSlot)) {
            scroll->setEnabled(false);
        }
    } else if (in.mouseHeld(engine::MouseButton::Left)) {
        followPointer(in.mousePosition());
    } else if (in.mouseReleased(engine::MouseButton::Left)) {
        const bool dropped = Drop();
        saveBox();
        // Also when the pressed stack went away during the drag.
        if (scroll) {
            scroll->setEnabled(true);
        }
        if (dropped) {
            applyEquipment();
        }
    } else if (followMouseImage) {
        followMouseImage->sprite.clear();
        followMouseImage->color = glm::vec4(0.f);
    }
}

void DragInventory::refreshButtons() {
    Item* item = selectItem.get();
    if (item && item->gameObject().destroyPending()) {
        item = nullptr;
    }
    setShown(delete_but, item != nullptr);
    setShown(use_but, item && !item->equipmentType.empty());
    if (itemName) {
        itemName->text = item ? item->name_item : std::string();
    }
    if (itemDescription) {
        itemDescription->text = item ? item->discription : std::string();
    }
}

void DragInventory::followPointer(glm::vec2 pointer) {
    if (!followMouseImage) {
        return;
    }
    if (auto* rect = followMouseImage->gameObject().getComponent<engine::RectTransform>()) {
        rect->setPosition(pointer);
    }
    if (curSlot && Slot::ItemIn(*curSlot)) {
        followMouseImage->color = glm::vec4(1.f);
        engine::GameObject* iconObject = curSlot->childCount() > 1 ? curSlot->child(1) : nullptr;
        const engine::Image* icon =
            iconObject ? iconObject->getComponent<engine::Image>() : nullptr;
        followMouseImage->sprite = icon ? icon->sprite : std::string();
        if (scroll) {
            scroll->setEnabled(false);
        }
    }
}

void DragInventory::applyEquipment() {
    Inventory* manager = inventoryManager();
    if (!manager) {
        return;
    }
    for (auto& s : manager->equipSlots) {
        if (EquipmentSlot* e = s ? s->gameObject().getComponent<EquipmentSlot>() : nullptr) {
            e->Equip();
        }
    }
}

bool DragInventory::Drop() {
    Item* dragged = curSlot ? Slot::ItemIn(*curSlot) : nullptr;
    if (!dragged) {
        return true;
    }
    curSlotsItem = dragged;
    engine::GameObject* source = curSlot.get();
    engine::GameObject* target = GetObjectUnderMouse();
    if (target && target != source) {
        const EquipmentSlot* equipment = target->getComponent<EquipmentSlot>();
        if (equipment && equipment->equipmentType != dragged->equipmentType) {
            return false;
        }
        Item* held = Slot::ItemIn(*target);
        // A swap out of an equipment slot would put the target's item into
        // it: only an item of the slot's own kind may go there.
        const EquipmentSlot* from = source->getComponent<EquipmentSlot>();
        if (held && from && from->equipmentType != held->equipmentType) {
            return false;
        }
        if (held) {
            if (held->itemID != dragged->itemID || held->amountInStack == held->maxStackSize ||
                equipment) {
                held->gameObject().setParent(source);
                dragged->gameObject().setParent(target);
            } else {
                merge(*dragged, *held);
            }
        } else if (!Slot::HoldsItem(*target)) {
            dragged->gameObject().setParent(target);
        }
        // Otherwise the target's stack was spent this frame and is still its
        // child 3: the dragged item would sit behind it, unseen and unsaved,
        // so it stays where it was.
        refresh(source);
        refresh(target);
        selectItem = selectSlot ? Slot::ItemIn(*selectSlot) : nullptr;
    }
    Inventory::SaveInventory();
    return true;
}

void DragInventory::merge(Item& dragged, Item& onto) {
    engine::GameObject* source = curSlot.get();
    Inventory* manager = inventoryManager();
    engine::GameObject& object = dragged.gameObject();
    object.setParent(nullptr);
    refresh(source);
    if (manager) {
        manager->AddItem(&dragged, &onto);
    }
    // A rest that found no hand slot goes back where it came from rather than
    // lying hidden outside every slot.
    if (!object.destroyPending() && !object.parent()) {
        object.setParent(source);
    }
}

engine::GameObject* DragInventory::GetObjectUnderMouse() {
    Inventory* manager = inventoryManager();
    const bool backpackHolds =
        manager && std::any_of(manager->backPackSlots.begin(), manager->backPackSlots.end(),
                               [](const engine::Ref<Slot>& s) {
                                   return s && Slot::HoldsItem(s->gameObject());
                               });
    const bool draggingBackpack = isBackpackSlot(curSlot.get());
    for (engine::GameObject* hit : engine::raycastUi(engine::input().mousePosition())) {
        if (hit->compareTag("Block")) {
            return nullptr;
        }
        if (isBackpackSlot(hit) && backpackHolds) {
            return nullptr;
        }
        if (draggingBackpack && manager &&
            std::any_of(
                manager->backPackSlots.begin(), manager->backPackSlots.end(),
                [hit](const engine::Ref<Slot>& s) { return s && &s->gameObject() == hit; })) {
            return nullptr;
        }
        if (!hit->getComponent<Slot>()) {
            continue;
        }
        setFrameShown(selectSlot.get(), false);
        selectSlot = hit;
        selectItem = Slot::ItemIn(*hit);
        setFrameShown(hit, true);
        return hit;
    }
    return nullptr;
}

void DragInventory::Equip() {
    Item* item = selectItem.get();
    if (!item || item->gameObject().destroyPending()) {
        return;
    }
    Inventory* manager = inventoryManager();
    if (item->equipmentType == "Axe") {
        if (!manager) {
            return;
        }
        for (auto& target : manager->equipInventSlots) {
            if (target && !Slot::HoldsItem(*target)) {
                engine::GameObject* source = item->gameObject().parent();
                item->gameObject().setParent(target.get());
                refresh(source);
                refresh(target.get());
                selectItem = nullptr;
                Inventory::SaveInventory();
                return;
            }
        }
        setShown(popup_notHaveFreeSlots, true);
        engine::audio().play("hands_full"); // nowhere to put it
    } else if (item->equipmentType == "Food") {
        if (PlayerInformation* player = PlayerInformation::instance.get()) {
            player->hp += item->add_hp;
            player->food += item->add_food;
            player->water += item->add_water;
        }
        engine::audio().play(item->add_water > item->add_food ? "drink" : "eat");
        item->amountInStack -= 1;
        if (item->amountInStack <= 0) {
            engine::scene().destroy(&item->gameObject());
            selectItem = nullptr;
        }
        // The eaten unit must not come back after a restart.
        Inventory::SaveInventory();
    }
}

void DragInventory::DeleteItem() {
    // A run tests its ingredients again when it ends; deleting one meanwhile
    // is refused rather than left to fail the run.
    if (CraftSystem::craftSystem && CraftSystem::craftSystem->craftActive) {
        if (ErrorSystem::instance) {
            ErrorSystem::instance->ErrorCustom("You cannot remove an item while crafting");
        }
        return;
    }
    Item* item = selectItem.get();
    if (!item || item->gameObject().destroyPending()) {
        return;
    }
    engine::scene().destroy(&item->gameObject());
    selectItem = nullptr;
    Inventory::SaveInventory();
}

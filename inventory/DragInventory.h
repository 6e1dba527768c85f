#pragma once
// The inventory screen: the pointer picks a slot, drags its item and drops it
// on another slot (move, swap or merge); the buttons delete or use the
// selected item and the drop key throws it into the world.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

class Inventory;
class Item;

class DragInventory : public engine::Script<DragInventory> {
public:
    // Scene values and state, in declaration order.
    engine::Ref<Inventory> inv;
    engine::Ref<engine::GameObject> inventory;  // the screen; nothing runs while it is hidden
    engine::Ref<engine::GameObject> curSlot;    // the slot under the pointer at the press
    engine::Ref<Item> curSlotsItem;             // the item being dropped
    engine::Ref<engine::GameObject> selectSlot; // its selection frame is shown
    engine::Ref<Item> selectItem;
    engine::Ref<engine::Image> followMouseImage; // follows the pointer during a drag
    engine::Ref<engine::GameObject> delete_but;
    engine::Ref<engine::GameObject> use_but;
    engine::Ref<engine::GameObject> popup_notHaveFreeSlots;
    engine::Ref<engine::ScrollView> scroll; // the list; not scrolled while an item is dragged
    // The selected item's name and description; empty while nothing is selected.
    engine::Ref<engine::Text> itemName, itemDescription;

    void update() override;
    void fields(engine::FieldVisitor& v) override;

    engine::GameObject* GetObjectUnderMouse();
    void Equip();
    void DeleteItem();

private:
    Inventory* inventoryManager() const;
    void refreshButtons();
    void followPointer(glm::vec2 pointer);
    // The drop at a release; false when it was refused.
    bool Drop();
    void merge(Item& dragged, Item& onto);
    void applyEquipment();
};

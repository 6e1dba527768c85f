#include "inventory/RecipePanel.h"

#include "inventory/Inventory.h"

void RecipePanel::recipePanelFields(engine::FieldVisitor& v) {
    v.field("inv", inv);
    v.field("selectItem", selectItem);
    v.field("craftPanel", craftPanel);
    v.field("icon", icon);
    v.field("icon_count", icon_count);
    v.field("needSlots", needSlots);
    v.field("name_item", name_item);
    v.field("disription", disription);
    v.field("timer_sec", timer_sec);
    v.field("sec", sec);
    v.field("timer", timer);
    v.field("buttonCraft", buttonCraft);
    v.field("sprites_items", sprites_items);
    v.field("craftActive", craftActive);
}

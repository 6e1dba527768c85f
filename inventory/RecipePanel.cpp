/*
 * Takes the chosen recipe from selection to finished product. The recipe is looked up from
 * selectItem at each call and not kept, so CompleteChosen works on the entry selected at that
 * moment and on the resources held then.
 */
#include "inventory/RecipePanel.h"

#include "engine/scene/game_object.h"
#include "inventory/CraftSystem.h"
#include "inventory/CraftingSlot.h"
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

CraftingSlot* RecipePanel::Chosen() const {
    return RecipeOf(selectItem.get());
}

CraftingSlot* RecipePanel::ChosenWithResources() const {
    CraftingSlot* recipe = Chosen();
    // No chosen recipe and missing ingredients end alike: the same kNoResources message and null.
    if (!recipe || !recipe->checkNeedResources()) {
        ShowCraftError(CraftSystem::kNoResources);
        return nullptr;
    }
    return recipe;
}

void RecipePanel::CompleteChosen() {
    CraftingSlot* recipe = ChosenWithResources();
    if (!recipe) {
        return; // a run still going keeps going
    }
    // Cleared only past the check, so a refusal leaves the flag, timer and button as they were.
    craftActive = false;
    recipe->CraftItem();
    FillRecipePanel(*this, true);
    engine::setShown(timer, false);
    engine::setShown(buttonCraft, true);
    // Saved last, after the craft has changed the inventory.
    Inventory::SaveInventory();
}

#pragma once
// What the crafting panel and the building panel share: the chosen recipe
// entry and the detail panel it fills (product, description, five ingredient
// cells), the timer display and the craft button. Both panels declare these
// scene values in this order.
#include "engine/scene/fields.h"
#include "engine/scene/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

class CraftingSlot;
class Inventory;

struct RecipePanel {
    engine::Ref<Inventory> inv;
    engine::Ref<engine::GameObject> selectItem; // the chosen entry; the scene sets the first
    engine::Ref<engine::GameObject> craftPanel;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> icon_count;
    std::vector<engine::Ref<engine::GameObject>> needSlots;
    engine::Ref<engine::Text> name_item;
    engine::Ref<engine::Text> disription;
    engine::Ref<engine::Text> timer_sec;
    float sec = 0.f; // seconds left in the run
    engine::Ref<engine::GameObject> timer;
    engine::Ref<engine::GameObject> buttonCraft;
    std::vector<std::string> sprites_items; // item icons by itemID
    bool craftActive = false;

    void recipePanelFields(engine::FieldVisitor& v);

    // The chosen recipe entry, or null.
    CraftingSlot* Chosen() const;
    // The chosen recipe when the inventory holds all it takes; otherwise
    // null, and the player is told so.
    CraftingSlot* ChosenWithResources() const;
    // The chosen recipe made now, if its ingredients are held: spent, the
    // product placed, the panel idle and refilled, the inventory saved.
    void CompleteChosen();
};

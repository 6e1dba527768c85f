#pragma once
// One recipe entry of the crafting or the building list, on the entry's
// button object; child 1 of that object is its selection highlight.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "inventory/RequiredItem.h"

#include <optional>
#include <string>
#include <vector>

class Inventory;
class Item;

class CraftingSlot : public engine::Script<CraftingSlot> {
public:
    static constexpr int kHighlightChild = 1;

    // Scene values, in declaration order.
    std::vector<RequiredItem> itemsNeeded; // display and consumption order
    engine::Ref<Inventory> inv;
    engine::Ref<engine::GameObject> craftedItem; // the product's template; carries an Item
    int craftedItemAmount = 1;                   // units one run makes
    bool build = false;                          // belongs to the building list
    std::string name;                            // the building part's name, for the building panel

    void start() override;
    void fields(engine::FieldVisitor& v) override;

    void SelectItem();
    bool checkNeedResources();
    void CraftItem();

    // The product's Item, or null.
    Item* Product() const;
    // Whether the recipe names only kinds of the item catalogue, with amounts
    // of at least 1. Worked out once, after the scene is built; a refused
    // entry is hidden, passes no test and crafts nothing.
    bool Accepted();
    // What CraftItem did: nothing, into a hand slot, or into the postbox.
    enum class Outcome { Nothing, InHand, InPostbox };
    Outcome lastOutcome() const { return m_lastOutcome; }

private:
    Inventory* inventory() const;
    std::optional<bool> m_accepted;
    Outcome m_lastOutcome = Outcome::Nothing;
};

#pragma once
// The crafting panel: the chosen recipe's product, description and five
// ingredient cells (held/needed), and the 120-second run. Nothing is
// reserved while a run goes: the ingredients are tested at its start and
// again at its end, and spent only then. The run is not saved.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "inventory/RecipePanel.h"

#include <string>
#include <vector>

class Inventory;
class CraftingSlot;

class CraftSystem : public engine::Script<CraftSystem>, public RecipePanel {
public:
    static constexpr float kCraftSeconds = 120.f;
    static constexpr int kShownIngredients = 5;
    // In an ingredient cell: child 2 the icon, child 0 of child 3 the count.
    static constexpr int kCellIconChild = 2;
    static constexpr int kCellCountChild = 3;
    static inline const std::string kNoResources = "You don't have enough resources for crafting";

    // Scene values and state, in declaration order: those of RecipePanel,
    // then the screen's tabs.
    static engine::Ref<CraftSystem> craftSystem;
    // The tabs of the crafting screen (crafting list, building list), one
    // shown at a time by ShowTab.
    std::vector<engine::Ref<engine::GameObject>> tabs;

    void afterAwake() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void CraftPanelActivated(bool active);
    void Craft();
    void CraftCompleate();
    void RewardCompleate();
    void ShowTab(int index);
};

// Which panel asked for the last "fastCraft" video: the reward completes that
// panel's recipe, not whatever the crafting panel has chosen.
enum class FastCraftPanel { None, Crafting, Building };
void RequestFastCraft(FastCraftPanel panel);
// The reward dispatch's grant of "fastCraft"; with no request pending it goes
// to the crafting panel.
void GrantFastCraft();
FastCraftPanel PendingFastCraft();

// Fills a recipe panel (the crafting or the building one, which share their
// fields) from its chosen entry, or hides it.
void FillRecipePanel(RecipePanel& panel, bool active);
// The recipe entry on an object, or null.
CraftingSlot* RecipeOf(const engine::GameObject* entry);
// "3/5": held of needed.
std::string HeldOfNeeded(int held, int needed);
void ShowCraftError(const std::string& text);

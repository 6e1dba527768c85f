/*
 * Fills the recipe panels shared by crafting and building, and runs the two ways to complete a
 * recipe. Craft starts a countdown that update carries to RewardCompleate; the fast way notes
 * which panel asked, requests a video, and GrantFastCraft later sends the reward to that panel.
 * The note is a single file-level value shared by both panels, so the latest request replaces an
 * earlier one.
 */
#include "inventory/CraftSystem.h"

#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "inventory/BuildSystem.h"
#include "inventory/CraftingSlot.h"
#include "inventory/ErrorSystem.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "services/VideoButton.h"

engine::Ref<CraftSystem> CraftSystem::craftSystem;

namespace {

FastCraftPanel g_pendingFastCraft = FastCraftPanel::None;

// Returns a reference, so the empty fallback is static to outlive the call. The sign is tested
// before the cast, which would turn -1 into a huge index.
const std::string& spriteOf(const std::vector<std::string>& sprites, int itemID) {
    static const std::string none;
    return itemID >= 0 && static_cast<std::size_t>(itemID) < sprites.size()
               ? sprites[static_cast<std::size_t>(itemID)]
               : none;
}

// Relies on the cell's child order for the icon and the count box, whose first child carries the
// label. Any part that is absent is skipped, so a simpler cell still shows what it has.
void fillIngredientCell(engine::GameObject* cell, const std::string& sprite, int held, int needed) {
    if (!cell) {
        return;
    }
    cell->setActive(true);
    if (cell->childCount() > CraftSystem::kCellIconChild) {
        if (auto* image = cell->child(CraftSystem::kCellIconChild)->getComponent<engine::Image>()) {
            image->sprite = sprite;
        }
    }
    if (cell->childCount() > CraftSystem::kCellCountChild) {
        engine::GameObject* box = cell->child(CraftSystem::kCellCountChild);
        if (box->childCount() > 0) {
            if (auto* label = box->child(0)->getComponent<engine::Text>()) {
                label->text = HeldOfNeeded(held, needed);
            }
        }
    }
}

} // namespace

std::string HeldOfNeeded(int held, int needed) {
    return std::to_string(held) + "/" + std::to_string(needed);
}

CraftingSlot* RecipeOf(const engine::GameObject* entry) {
    return entry ? entry->getComponent<CraftingSlot>() : nullptr;
}

void ShowCraftError(const std::string& text) {
    if (ErrorSystem::instance) {
        ErrorSystem::instance->ErrorCustom(text);
    } else {
        engine::logWarning("no ErrorSystem to say: " + text);
    }
}

// Hiding needs no recipe. Showing with no selected entry, or one that isn't accepted, returns
// before anything is touched, so the panel keeps its earlier state. The product is used without a
// null check, which relies on Accepted having passed.
void FillRecipePanel(RecipePanel& panel, bool active) {
    if (!active) {
        engine::setShown(panel.craftPanel, false);
        return;
    }
    CraftingSlot* recipe = RecipeOf(panel.selectItem.get());
    if (!recipe || !recipe->Accepted()) {
        return;
    }
    const Item* product = recipe->Product();
    engine::setShown(panel.craftPanel, true);
    if (panel.icon) {
        panel.icon->sprite = product->itemSprite;
    }
    if (panel.name_item) {
        panel.name_item->text = product->name_item;
    }
    if (panel.icon_count) {
        panel.icon_count->text = std::to_string(recipe->craftedItemAmount);
    }
    if (panel.disription) {
        panel.disription->text = product->discription;
    }
    const Inventory* stock = panel.inv ? panel.inv.get() : Inventory::instance.get();
    // Ingredients past the fifth have no cell; they are tested and spent all the same.
    for (int k = 0; k < CraftSystem::kShownIngredients; ++k) {
        const auto i = static_cast<std::size_t>(k);
        engine::GameObject* cell = i < panel.needSlots.size() ? panel.needSlots[i].get() : nullptr;
        // Cells beyond the recipe's list are hidden, or they would still show the previous recipe:
        // two ingredients fill cells 0 and 1 and hide the rest.
        if (i >= recipe->itemsNeeded.size()) {
            engine::setShown(cell, false);
            continue;
        }
        const RequiredItem& need = recipe->itemsNeeded[i];
        // With no inventory the held amount reads 0, for example "0/3".
        fillIngredientCell(cell, spriteOf(panel.sprites_items, need.itemID),
                           stock ? stock->GetItemAmount(need.itemID) : 0, need.amountNeeded);
    }
}

void RequestFastCraft(FastCraftPanel panel) {
    g_pendingFastCraft = panel;
    RequestRewardedVideo("fastCraft");
}

FastCraftPanel PendingFastCraft() {
    return g_pendingFastCraft;
}

// The note is copied and cleared before the reward runs, so a request made during the reward isn't
// wiped afterwards. Building goes to BuildSystem; every other value, None included, goes to
// CraftSystem.
void GrantFastCraft() {
    const FastCraftPanel panel = g_pendingFastCraft;
    g_pendingFastCraft = FastCraftPanel::None;
    if (panel == FastCraftPanel::Building) {
        if (BuildSystem* build = BuildSystem::buildSystem.get()) {
            build->RewardCompleate();
        } else {
            engine::logWarning("reward \"fastCraft\": no BuildSystem to grant it");
        }
        return;
    }
    if (CraftSystem* craft = CraftSystem::craftSystem.get()) {
        craft->RewardCompleate();
    } else {
        engine::logWarning("reward \"fastCraft\": no CraftSystem to grant it");
    }
}

void CraftSystem::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    craftSystem = this;
    // A video asked for before this load belongs to a panel that is gone.
    g_pendingFastCraft = FastCraftPanel::None;
}

void CraftSystem::fields(engine::FieldVisitor& v) {
    recipePanelFields(v);
    v.field("tabs", tabs);
}

void CraftSystem::start() {
    CraftPanelActivated(true);
}

// The end is tested before time is subtracted, so the frame that takes sec to zero or below still
// shows the timer, and the recipe completes on the next update. Clearing craftActive first ends
// the run, so one countdown gives one completion.
void CraftSystem::update() {
    if (!craftActive) {
        return;
    }
    if (sec <= 0.f) {
        craftActive = false;
        engine::setShown(timer, false);
        engine::setShown(buttonCraft, true);
        RewardCompleate();
        sec = kCraftSeconds;
        return;
    }
    sec -= engine::time().deltaTime;
    engine::setShown(timer, true);
    engine::setShown(buttonCraft, false);
    if (timer_sec) {
        // Cut toward zero: the last second reads 0s.
        timer_sec->text = std::to_string(static_cast<int>(sec)) + "s";
    }
}

void CraftSystem::CraftPanelActivated(bool active) {
    FillRecipePanel(*this, active);
}

// Pressing again during a run starts the countdown over from kCraftSeconds, provided the resource
// check still passes. The timer and button change in the next update that counts down, not here.
void CraftSystem::Craft() {
    if (!ChosenWithResources()) {
        return;
    }
    craftActive = true;
    sec = kCraftSeconds;
}

// Only asks for the video; a countdown already running is left alone.
void CraftSystem::CraftCompleate() {
    if (ChosenWithResources()) {
        RequestFastCraft(FastCraftPanel::Crafting);
    }
}

// Shared end of the timed run and the video reward, so both complete the recipe and play the same
// sound.
void CraftSystem::RewardCompleate() {
    CompleteChosen();
    engine::audio().play("craft_done");
}

// An index outside the list, such as -1, hides every tab.
void CraftSystem::ShowTab(int index) {
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        engine::setShown(tabs[i], static_cast<int>(i) == index);
    }
}

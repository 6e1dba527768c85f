/*
 * Registers the crafting and building panels, their recipe entries and the handlers buttons can
 * call. Both panels have Craft and CraftCompleate, so the class prefix keeps their actions apart.
 * RewardCompleate is left out: it is reached through GrantFastCraft, not from a button.
 */
#include "inventory/CraftScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"
#include "inventory/BuildSystem.h"
#include "inventory/CraftSystem.h"
#include "inventory/CraftingSlot.h"

void registerCraftScripts(engine::ComponentRegistry& registry) {
    registry.add<CraftingSlot>("CraftingSlot");
    registry.add<CraftSystem>("CraftSystem");
    registry.add<BuildSystem>("BuildSystem");
}

void registerCraftActions(engine::ActionRegistry& actions) {
    actions.add("CraftingSlot.SelectItem", &CraftingSlot::SelectItem);
    actions.add("CraftSystem.Craft", &CraftSystem::Craft);
    actions.add("CraftSystem.CraftCompleate", &CraftSystem::CraftCompleate);
    actions.add("CraftSystem.ShowTab", &CraftSystem::ShowTab);
    actions.add("BuildSystem.Craft", &BuildSystem::Craft);
    actions.add("BuildSystem.CraftCompleate", &BuildSystem::CraftCompleate);
}

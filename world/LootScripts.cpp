/*
 * Ties the loot classes to the names by which scenes and buttons refer to them. The two functions
 * fill separate registries: one takes script classes, the other member functions that a button can
 * call.
 */
#include "world/LootScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"
#include "world/BoxController.h"
#include "world/BoxWithLoot.h"
#include "world/LootBox.h"
#include "world/LootContainer.h"

void registerLootScripts(engine::ComponentRegistry& registry) {
    registry.add<BoxController>("BoxController");
    registry.add<BoxWithLoot>("BoxWithLoot");
    registry.add<LootBox>("LootBox");
    registry.add<LootContainer>("LootContainer");
}

// The strings are matched by name, so renaming a method leaves its string as it is unless the data
// that uses it changes too.
void registerLootActions(engine::ActionRegistry& actions) {
    actions.add("LootBox.openBox", &LootBox::openBox);
    actions.add("LootBox.getReward", &LootBox::getReward);
    actions.add("LootBox.rewardTime", &LootBox::rewardTime);
    actions.add("LootBox.fastOpen", &LootBox::fastOpen);
    actions.add("BoxController.ButTakeAll", &BoxController::ButTakeAll);
    actions.add("BoxController.ClearBoxPanel", &BoxController::ClearBoxPanel);
    actions.add("BoxController.CheckClearedBox", &BoxController::CheckClearedBox);
    actions.add("BoxController.ButRewardVideoSlot", &BoxController::ButRewardVideoSlot);
}

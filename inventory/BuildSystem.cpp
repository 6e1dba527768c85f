#include "inventory/BuildSystem.h"

#include "engine/scene/game_object.h"
#include "inventory/CraftSystem.h"
#include "inventory/CraftingSlot.h"
#include "inventory/Inventory.h"

engine::Ref<BuildSystem> BuildSystem::buildSystem;

void BuildSystem::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    buildSystem = this;
}

void BuildSystem::fields(engine::FieldVisitor& v) {
    recipePanelFields(v);
    v.field("name_element", name_element);
}

void BuildSystem::CraftPanelActivated(bool active) {
    FillRecipePanel(*this, active);
}

void BuildSystem::Craft() {
    // Placing building objects is not part of the game: the hook is empty.
    if (Inventory* stock = inv ? inv.get() : Inventory::instance.get()) {
        stock->button_build();
    }
}

void BuildSystem::SelectBuildingPart(const std::string& /*buildingName*/) {
    Craft();
}

void BuildSystem::CraftCompleate() {
    if (ChosenWithResources()) {
        RequestFastCraft(FastCraftPanel::Building);
    }
}

void BuildSystem::RewardCompleate() {
    CompleteChosen();
}

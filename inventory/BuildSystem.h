#pragma once
// The building panel, the building tab of the crafting screen: the chosen
// building recipe shown like a crafting recipe. It runs no timed run; its
// build control places nothing (the parts it makes go to the sites in the
// world), and its fast control completes the recipe after a video.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "inventory/RecipePanel.h"

#include <string>
#include <vector>

class Inventory;
class CraftingSlot;

class BuildSystem : public engine::Script<BuildSystem>, public RecipePanel {
public:
    // Scene values and state, in declaration order: those of RecipePanel
    // (no timed run here: timer_sec and sec are not used, craftActive is only
    // ever cleared), then the chosen building part's name.
    static engine::Ref<BuildSystem> buildSystem;
    std::string name_element; // the chosen entry's name; read by no script

    void afterAwake() override;
    void fields(engine::FieldVisitor& v) override;

    void CraftPanelActivated(bool active);
    void Craft();
    void SelectBuildingPart(const std::string& buildingName);
    void CraftCompleate();
    void RewardCompleate();
};

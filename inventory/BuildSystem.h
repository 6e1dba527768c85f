#pragma once
// The building panel, the building tab of the crafting screen: the chosen
// building recipe shown like a crafting recipe. It runs no timed run; its
// build control places nothing (the parts it makes go to the sites in the
// world), and its fast control completes the recipe after a video.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

class Inventory;
class CraftingSlot;

class BuildSystem : public engine::Script<BuildSystem> {
public:
    // Scene values and state, in declaration order: those of the crafting
    // panel, then the chosen building part's name.
    engine::Ref<Inventory> inv;
    static engine::Ref<BuildSystem> buildSystem;
    engine::Ref<engine::GameObject> selectItem;
    engine::Ref<engine::GameObject> craftPanel;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> icon_count;
    std::vector<engine::Ref<engine::GameObject>> needSlots;
    engine::Ref<engine::Text> name_item;
    engine::Ref<engine::Text> disription;
    engine::Ref<engine::Text> timer_sec; // not used: no timed run here
    float sec = 0.f;                     // not used
    engine::Ref<engine::GameObject> timer;
    engine::Ref<engine::GameObject> buttonCraft;
    std::vector<std::string> sprites_items;
    bool craftActive = false; // only ever cleared
    std::string name_element; // the chosen entry's name; read by no script

    void afterAwake() override;
    void fields(engine::FieldVisitor& v) override;

    void CraftPanelActivated(bool active);
    void Craft();
    void SelectBuildingPart(const std::string& buildingName);
    void CraftCompleate();
    void RewardCompleate();

    CraftingSlot* Chosen() const;
};

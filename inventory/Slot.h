#pragma once
// One inventory cell. The scripts address its parts by child position:
//   the slot object   background image (type)
//   child 0           selection frame
//   child 1           icon image
//     child 0         count background
//       child 0       count label
//   child 3           the held item, if any
// A slot holds an item exactly when it has more than its three fixed
// children, and only child 3 is looked at.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

class Item;

class Slot : public engine::Script<Slot> {
public:
    static constexpr int kFixedChildren = 3;
    static constexpr int kItemChild = 3;

    // Scene values and state, in declaration order.
    engine::Ref<Item> slotsItem;              // refreshed by CheckForItem; what "free" tests read
    std::string defaultSprite;                // icon picture of the empty slot, taken at start
    engine::Ref<engine::Text> amountText;     // stack count
    engine::Ref<engine::Image> amountTextBox; // background of the count
    std::string typeSprite;                   // own background picture, taken at start
    // Tints: 0 the empty look, 1 the filled look. Scene data lists them as
    // flat rgba numbers; fewer than two leave the construction defaults.
    std::vector<glm::vec4> colors_sprite{glm::vec4(1.f, 1.f, 1.f, 0.5f), glm::vec4(1.f)};
    engine::Ref<engine::Image> icon;        // image of child 1, taken at start
    engine::Ref<engine::Image> type;        // the slot's own image, taken at start
    engine::Ref<engine::GameObject> hp_bar; // durability bar
    engine::Ref<engine::Slider> hp;         // slider of hp_bar, taken at start

    void fields(engine::FieldVisitor& v) override;

    void CustomStart();
    void CheckForItem();
    void DropItem();

    // Whether the slot object holds an item (more than three children).
    static bool HoldsItem(const engine::GameObject& slot);
    // The Item of child 3 of a slot object, or null.
    static Item* ItemIn(const engine::GameObject& slot);

private:
    void showCount(int amount);

    // The count last written, so that an unchanged stack costs no number
    // formatting each frame.
    int m_countAmount = 0;
    std::string m_countCulture;
    std::string m_countText;
};

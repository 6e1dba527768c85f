#pragma once
// The shop window: panels of offers, one shown at a time.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <vector>

class ShopController : public engine::Script<ShopController> {
public:
    // Scene values, in declaration order.
    std::vector<engine::Ref<engine::GameObject>> panel; // by index
    engine::Ref<engine::GameObject> shop;               // the window

    void fields(engine::FieldVisitor& v) override;

    void ShopActive();
    void OpenPanel(int id);
};

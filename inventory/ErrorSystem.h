#pragma once
// The one message service for failures the player must see. It only shows
// panels; closing them is left to the panels themselves.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

class ErrorSystem : public engine::Script<ErrorSystem> {
public:
    // Scene values, in declaration order.
    // By position: 0 the full-hand panel (offers unlocking a hand slot),
    // 1 unused, 2 not enough coins, 3 not enough syringes, 4 the text panel.
    std::vector<engine::Ref<engine::GameObject>> errors;
    engine::Ref<engine::Text> customTextError; // the label of panel 4
    static engine::Ref<ErrorSystem> instance;

    void afterAwake() override;
    void fields(engine::FieldVisitor& v) override;

    void ErrorCustom(const std::string& errorText);
    void ErrorSlot();
    void ErrorCoins();
    void ErrorSyringes();

private:
    void showPanel(int index);
};

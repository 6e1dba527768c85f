#pragma once
// Holds the reward buttons of the HUD back until the tutorial has taught the
// basics: gifts, the postbox and the shop would only distract a player who
// is still learning to walk, take and sell. They show from the step at which
// the random gift shows, or at once when the tutorial is switched off.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <vector>

class RewardButtons : public engine::Script<RewardButtons> {
public:
    // Scene values, in declaration order.
    std::vector<engine::Ref<engine::GameObject>> buttons; // shown and hidden together
    int fromStep = 16;                                    // tutorial step ("TutorialID")

    void update() override;
    void fields(engine::FieldVisitor& v) override;
};

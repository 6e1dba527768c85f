#pragma once
// The tool hit. The swing of a held tool carries an animation event
// "UseTools" at the moment the blade lands; this script sits on the tool's
// model beside its animator and applies one hit then.
#include "engine/animation/animator.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

class ToolsController : public engine::Script<ToolsController>,
                        public engine::AnimationEventReceiver {
public:
    static constexpr const char* kHitEvent = "UseTools";

    float distance = 7.f; // reach of a tool hit, units

    void fields(engine::FieldVisitor& v) override;
    void onAnimationEvent(std::string_view name) override;

    // One hit on what the crosshair shows within reach: a resource node loses
    // the player's damage and the held tool wears by 1; an enemy loses the
    // player's damage_enemy and turns on the player if it is a road ant.
    void UseTools();
};

#pragma once
// A door, on the door's hinge object; its collider child carries the tag
// "Door". The door's state is the bool "open" of its own animator; an opened
// door closes by itself a little over five seconds later.
#include "engine/animation/animator.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

class DoorSystem : public engine::Script<DoorSystem> {
public:
    static constexpr float kCloseAfter = 5.f; // seconds an opened door stays open

    // State, in declaration order.
    bool active = false;                // the close timer runs
    float sec = 0.f;                    // seconds since the door was opened
    engine::Ref<engine::Animator> anim; // taken from its own object at start

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    // Opens a closed door (and starts the timer) or closes an open one.
    void UseDoor();
};

#pragma once
// Gives the body an upward speed when the jump button is pressed on the
// ground (the on-screen button, or the "Jump" button of keyboard and pad).
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace Pello {

class PelloMovement;

class PelloJump : public engine::Script<PelloJump> {
public:
    float jumpForce = 6.f; // units per second upward
    engine::Ref<PelloMovement> controller;

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override { v.field("jumpForce", jumpForce); }

    void Jump();
};

} // namespace Pello

#pragma once
// Toggles a seated posture: a lower capsule and a slower walk. Standing up
// needs free room above the head.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace Pello {

class PelloMovement;

class PelloSit : public engine::Script<PelloSit> {
public:
    float sitHeight = 1.f;      // capsule height when fully seated
    float standHeight = 2.f;    // taken from the capsule before the first frame
    float changeSitSpeed = 4.f; // a full change takes 1/this seconds
    float rayLength = 1.f;      // room needed above the capsule to stand
    float sitSpeed = 1.5f;      // walking speed while seated
    float walkSpeed = 0.f;      // the controller's, taken before the first frame
    engine::Ref<PelloMovement> controller;
    bool isSit = false;
    float t = 0.f; // 0 standing .. 1 seated

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void Sit();
    bool isStandUp() const;
};

} // namespace Pello

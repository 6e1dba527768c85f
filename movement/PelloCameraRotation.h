#pragma once
// Tilts the camera's pitch pivot from the vertical look drag, within straight
// up and straight down, and stores the tilt.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>

namespace Pello {

class PelloMovement;

class PelloCameraRotation : public engine::Script<PelloCameraRotation> {
public:
    float rotateSpeedSmooth = 0.f; // per second; 0 or less tilts at once
    engine::Ref<PelloMovement> controller;
    glm::vec2 rotateAngle{0.f}; // x: pitch in degrees, -90..90, negative looks up

    float RotateSpeedSmooth() const { return rotateSpeedSmooth; }
    void RotateSpeedSmooth(float v) { rotateSpeedSmooth = v; }

    void start() override;
    void fields(engine::FieldVisitor& v) override;

    void MoveCamera(glm::vec2 touchDist);
    void MoveCameraLoad();
};

} // namespace Pello

#pragma once
// The control settings panel: look sensitivity and the two turn smoothings.
// Values live for the run only.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace engine {
class Slider;
}

namespace Pello {

class PelloMovement;
class PelloCameraRotation;

class Settings : public engine::Script<Settings> {
public:
    engine::Ref<PelloMovement> controller;
    engine::Ref<PelloCameraRotation> cameraRotation;
    engine::Ref<engine::GameObject> settingsField;
    engine::Ref<engine::Slider> sensivity;          // upper limit 20
    engine::Ref<engine::Slider> cameraSpeedSmoothX; // upper limit 30
    engine::Ref<engine::Slider> cameraSpeedSmoothY; // upper limit 30

    void start() override;
    void fields(engine::FieldVisitor& v) override;

    void EnableSettings();
    void ChangeSensivity();
    void ChangeCameraSpeedSmoothX();
    void ChangeCameraSpeedSmoothY();
};

} // namespace Pello

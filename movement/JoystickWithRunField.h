#pragma once
// A pad that also drives the run field: its drags go on to the field, and
// the field takes presses of its own only while the pad is held.
#include "movement/Joystick.h"

namespace Pello {

class RunField;

class JoystickWithRunField : public Joystick {
public:
    engine::Ref<RunField> runField;
    engine::Ref<engine::Image> imageRunField;
    float current_color_alpha_field = 0.f;

    void fields(engine::FieldVisitor& v) override;

    void Start() override;
    void OnPointerUp(const engine::PointerEvent& e) override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnDrag(const engine::PointerEvent& e) override;
    void FadingJoystick() override;
    void ChangeJoystickAlpha(float alpha) override;
    void AppearanceRunField();

    std::unique_ptr<engine::Component> clone() const override {
        return std::make_unique<JoystickWithRunField>(*this);
    }
};

} // namespace Pello

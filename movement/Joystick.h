#pragma once
// The on-screen pad: dragging on it gives a two-axis input in -1..1. It fades
// out when released and shows again when touched; while it is not held the
// keyboard or gamepad axes take over.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/pointer.h"

#include <glm/glm.hpp>

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace Pello {

class Joystick : public engine::Script<Joystick>,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::DragHandler {
public:
    engine::Ref<engine::Image> joystick; // the pad; its rectangle is the input area
    engine::Ref<engine::Image> handle;   // the knob
    float timeToFadeIn = 0.5f;           // smoothing time of the fade, seconds
    glm::vec4 mainColor{1.f};            // alpha is the current visibility
    static glm::vec2 InputV;             // shared by every pad; length at most 1
    glm::vec2 StartJostick{0.f};         // the pad's screen position
    float current_color_alpha = 0.f;     // rate kept by the fade's smoothing
    engine::Ref<engine::RectTransform> background;
    bool doFade = false;

    void start() override { Start(); }
    void update() override;
    void onPointerDown(const engine::PointerEvent& e) override { OnPointerDown(e); }
    void onPointerUp(const engine::PointerEvent& e) override { OnPointerUp(e); }
    void onDrag(const engine::PointerEvent& e) override { OnDrag(e); }
    void fields(engine::FieldVisitor& v) override;

    virtual void Start();
    virtual void OnPointerUp(const engine::PointerEvent& e);
    virtual void OnPointerDown(const engine::PointerEvent& e);
    virtual void OnDrag(const engine::PointerEvent& e);
    virtual void FadingJoystick();
    virtual void ChangeJoystickAlpha(float alpha);

    float Horizontal() const;
    float Vertical() const;

    std::unique_ptr<engine::Component> clone() const override {
        return std::make_unique<Joystick>(*this);
    }

protected:
    // The tutorial's stored step and off flag.
    static int TutorialStep();
    static int TutorialFlag();
    static void SetTutorialStep(int step);
};

} // namespace Pello

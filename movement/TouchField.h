#pragma once
// The look field: while a finger is down on it, the finger's movement since
// the last drawn frame turns the body and tilts the camera.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/pointer.h"

#include <glm/glm.hpp>

namespace Pello {

class PelloCameraRotation;
class PelloMovement;

class TouchField : public engine::Script<TouchField>,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler {
public:
    glm::vec2 touchDist{0.f}; // drag of the last frame, pixels; (0, 0) while not pressed
    glm::vec2 pointerOld{0.f};
    int pointerId = 0;
    bool isPressed = false;
    engine::Ref<PelloCameraRotation> jj;
    engine::Ref<PelloMovement> dd;

    glm::vec2 GetTouchDist() const { return touchDist; }

    // The look is applied once per drawn frame, so that the view turns
    // smoothly whatever the frame rate; a drag of d pixels turns the view by
    // d x sensitivity x the physics interval degrees (LookScale), the same at
    // every frame rate.
    void update() override;
    void fixedUpdate() override;
    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;
    void fields(engine::FieldVisitor& v) override;

    // Seconds by which sensitivity times pixels gives degrees.
    static float LookScale();

private:
    glm::vec2 Sample() const;
    bool lifted = false; // released since the last frame's look
    glm::vec2 liftedAt{0.f};
};

} // namespace Pello

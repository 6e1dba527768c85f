#pragma once
// The look field: while a finger is down on it, the finger's movement since
// the last physics step turns the body and tilts the camera.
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
    glm::vec2 touchDist{0.f}; // drag of the last physics step, pixels
    glm::vec2 pointerOld{0.f};
    int pointerId = 0;
    bool isPressed = false;
    engine::Ref<PelloCameraRotation> jj;
    engine::Ref<PelloMovement> dd;

    glm::vec2 GetTouchDist() const { return touchDist; }

    void fixedUpdate() override;
    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;
    void fields(engine::FieldVisitor& v) override;
};

} // namespace Pello

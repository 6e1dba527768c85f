#include "movement/TouchField.h"

#include "core/TutorialController.h"
#include "engine/input/input.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "movement/PelloCameraRotation.h"
#include "movement/PelloMovement.h"

namespace Pello {

void TouchField::fields(engine::FieldVisitor& v) {
    v.field("jj", jj);
    v.field("dd", dd);
}

void TouchField::onPointerDown(const engine::PointerEvent& e) {
    isPressed = true;
    pointerId = e.pointerId;
    pointerOld = e.position;
}

void TouchField::onPointerUp(const engine::PointerEvent&) {
    isPressed = false;
}

void TouchField::fixedUpdate() {
    if (!isPressed) {
        touchDist = glm::vec2(0.f);
        return;
    }
    const engine::Input& in = engine::input();
    const glm::vec2 p = pointerId >= 0 && pointerId < in.touchCount() ? in.touch(pointerId).position
                                                                      : in.mousePosition();
    touchDist = p - pointerOld;
    pointerOld = p;
    if (dd) {
        dd->RotatePlayer(touchDist);
    }
    if (jj) {
        jj->MoveCamera(touchDist);
    }
    if (engine::store().getInt("TutorialID", 0) == 1 && TutorialController::instance) {
        TutorialController::instance->tutorialID = 2;
    }
}

} // namespace Pello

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

float TouchField::LookScale() {
    return engine::time().fixedDeltaTime;
}

void TouchField::onPointerDown(const engine::PointerEvent& e) {
    isPressed = true;
    pointerId = e.pointerId;
    pointerOld = e.position;
}

// The lift's own movement still counts: this frame's look step applies it.
void TouchField::onPointerUp(const engine::PointerEvent& e) {
    isPressed = false;
    lifted = true;
    liftedAt = e.position;
}

// Our own finger, found by its id: the touch list is in id order, so once
// another finger lifts, an index no longer names the same touch.
glm::vec2 TouchField::Sample() const {
    const engine::Input& in = engine::input();
    if (pointerId < 0) {
        return in.mouseDevice().position;
    }
    const engine::Touch* t = in.findTouch(pointerId);
    return t ? t->position : pointerOld;
}

void TouchField::update() {
    if (!isPressed && !lifted) {
        touchDist = glm::vec2(0.f);
        return;
    }
    const glm::vec2 p = lifted ? liftedAt : Sample();
    lifted = false;
    touchDist = p - pointerOld;
    pointerOld = p;
    if (engine::time().timeScale <= 0.f) {
        touchDist = glm::vec2(0.f); // stopped time: the view stays, no turn is saved up
        return;
    }
    if (dd) {
        dd->RotatePlayer(touchDist);
    }
    if (jj) {
        jj->MoveCamera(touchDist);
    }
}

void TouchField::fixedUpdate() {
    if (isPressed && engine::store().getInt("TutorialID", 0) == 1 && TutorialController::instance) {
        TutorialController::instance->tutorialID = 2;
    }
}

} // namespace Pello

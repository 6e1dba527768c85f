/*
 * Turns drags on the pad into the shared vector InputV, which Horizontal and Vertical read before
 * falling back to the input axes. A press or drag sets the vector and moves the knob; a release
 * zeroes both and sets doFade. From then on update runs the fade each frame, and once the pad is
 * nearly invisible it is put back at the position taken in Start. Alpha changes go through
 * ChangeJoystickAlpha, which keeps mainColor and both images in step.
 */
#include "movement/Joystick.h"

#include "core/TutorialController.h"
#include "engine/input/input.h"
#include "engine/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Pello {

glm::vec2 Joystick::InputV{0.f};

void Joystick::fields(engine::FieldVisitor& v) {
    v.field("joystick", joystick);
    v.field("handle", handle);
    v.field("timeToFadeIn", timeToFadeIn);
}

int Joystick::TutorialStep() {
    return engine::store().getInt("TutorialID", 0);
}
int Joystick::TutorialFlag() {
    return engine::store().getInt("InitialToturial", 0);
}

void Joystick::SetTutorialStep(int step) {
    if (TutorialController::instance) {
        TutorialController::instance->tutorialID = step;
    }
}

void Joystick::Start() {
    mainColor = glm::vec4(1.f);
    background = joystick ? joystick->gameObject().getComponent<engine::RectTransform>() : nullptr;
    if (background) {
        StartJostick = background->position();
    }
    if (TutorialFlag() == 1) {
        ChangeJoystickAlpha(0.f); // invisible until touched
    } else if (TutorialStep() == 0) {
        ChangeJoystickAlpha(1.f);
    }
}

void Joystick::update() {
    if (doFade) {
        FadingJoystick();
    }
    // During the first tutorial step the pad stays fully visible.
    if (TutorialFlag() == 0 && TutorialStep() == 0) {
        ChangeJoystickAlpha(1.f);
    }
    // Walking with the keys or a controller's stick is a first drag too.
    if (InputV == glm::vec2(0.f) && TutorialStep() == 0 &&
        (engine::input().getAxis("Horizontal") != 0.f ||
         engine::input().getAxis("Vertical") != 0.f)) {
        SetTutorialStep(1);
    }
}

void Joystick::OnPointerDown(const engine::PointerEvent& e) {
    // Stops a fade still running, which would otherwise go on dimming the pad under the finger.
    doFade = false;
    OnDrag(e);
    ChangeJoystickAlpha(1.f);
}

void Joystick::OnDrag(const engine::PointerEvent& e) {
    if (!background) {
        return;
    }
    glm::vec2 pos;
    if (!background->screenToLocal(e.position, e.camera, pos)) {
        return;
    }
    const engine::Rect r = background->rect();
    // An area without width or height would make the divisions below divide by zero.
    if (r.width() <= 0.f || r.height() <= 0.f) {
        return;
    }
    pos.x /= r.width();
    pos.y /= r.height();
    // Doubled because the distance from the centre to an edge is half the size. With the origin at
    // the centre of a pad 200 wide, a touch at x = 50 gives 0.25, then 0.5, and the knob moves 0.5
    // * 100 = 50.
    InputV = pos * 2.f;
    // Only longer vectors are cut back: (1, 1) becomes about (0.71, 0.71), while (0.5, 0) stays as
    // a partial push.
    if (glm::length(InputV) > 1.f) {
        InputV = glm::normalize(InputV);
    }
    if (handle) {
        if (auto* h = handle->gameObject().getComponent<engine::RectTransform>()) {
            h->anchoredPosition = InputV * glm::vec2(r.width() / 2.f, r.height() / 2.f);
        }
    }
    if (TutorialStep() == 0) {
        SetTutorialStep(1);
    }
}

void Joystick::OnPointerUp(const engine::PointerEvent&) {
    InputV = glm::vec2(0.f);
    if (handle) {
        if (auto* h = handle->gameObject().getComponent<engine::RectTransform>()) {
            h->anchoredPosition = glm::vec2(0.f);
        }
    }
    doFade = true;
}

void Joystick::FadingJoystick() {
    // The smoothing nears 0 gradually, so 0.01 counts as faded out.
    if (joystick && joystick->color.a > 0.01f) {
        ChangeJoystickAlpha(engine::smoothDamp(mainColor.a, 0.f, current_color_alpha, timeToFadeIn,
                                               engine::time().deltaTime));
    } else if (background) {
        background->setPosition(StartJostick);
    }
}

void Joystick::ChangeJoystickAlpha(float alpha) {
    mainColor.a = alpha;
    if (joystick) {
        joystick->color = mainColor;
    }
    if (handle) {
        handle->color = mainColor;
    }
}

float Joystick::Horizontal() const {
    // Each axis falls back by itself, so a purely vertical drag still lets the keys steer
    // sideways.
    return InputV.x != 0.f ? InputV.x : engine::input().getAxis("Horizontal");
}

float Joystick::Vertical() const {
    return InputV.y != 0.f ? InputV.y : engine::input().getAxis("Vertical");
}

} // namespace Pello

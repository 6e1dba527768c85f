/*
 * Ties the run field to the pad: drags feed both, and the field's image takes raycasts from press
 * to release. Once the pad has faded out, the field fades in while RunField::inRunField is set and
 * fades away after it clears. The base fade step runs after either.
 */
#include "movement/JoystickWithRunField.h"

#include "engine/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "movement/RunField.h"

namespace Pello {

void JoystickWithRunField::fields(engine::FieldVisitor& v) {
    Joystick::fields(v);
    v.field("runField", runField);
}

void JoystickWithRunField::Start() {
    imageRunField = runField ? runField->gameObject().getComponent<engine::Image>() : nullptr;
    // The image must be found first: the base Start may call ChangeJoystickAlpha, whose override
    // here colours the field as well.
    Joystick::Start();
    if (imageRunField) {
        imageRunField->raycastTarget = false;
    }
}

void JoystickWithRunField::OnPointerDown(const engine::PointerEvent& e) {
    doFade = false;
    OnDrag(e);
    ChangeJoystickAlpha(1.f);
    if (imageRunField) {
        imageRunField->raycastTarget = true;
    }
}

void JoystickWithRunField::OnDrag(const engine::PointerEvent& e) {
    Joystick::OnDrag(e);
    if (runField) {
        runField->OnDrag(e);
    }
}

void JoystickWithRunField::OnPointerUp(const engine::PointerEvent& e) {
    Joystick::OnPointerUp(e);
    if (imageRunField) {
        imageRunField->raycastTarget = false;
    }
}

void JoystickWithRunField::FadingJoystick() {
    if (joystick && joystick->color.a <= 0.01f) {
        if (RunField::inRunField) {
            AppearanceRunField();
        } else if (imageRunField && imageRunField->color.a > 0.f) {
            // The lock ended while the pad was away (the player sat down):
            // the field goes out with it instead of staying lit.
            const float alpha =
                engine::smoothDamp(imageRunField->color.a, 0.f, current_color_alpha_field,
                                   timeToFadeIn, engine::time().deltaTime);
            // Snapped to exactly 0, since the condition above holds for anything greater and would
            // keep this branch running.
            imageRunField->color.a = alpha <= 0.01f ? 0.f : alpha;
            // Kept equal to the field's alpha, so that a later fade in starts from what is on
            // screen.
            mainColor.a = imageRunField->color.a;
        }
    }
    Joystick::FadingJoystick();
}

void JoystickWithRunField::AppearanceRunField() {
    // Only the field's image receives this colour. The pad's own alpha stays at or below 0.01,
    // which lets the fade in continue next frame.
    mainColor.a = engine::smoothDamp(mainColor.a, 1.f, current_color_alpha_field, timeToFadeIn,
                                     engine::time().deltaTime);
    if (imageRunField) {
        imageRunField->color = mainColor;
    }
}

void JoystickWithRunField::ChangeJoystickAlpha(float alpha) {
    Joystick::ChangeJoystickAlpha(alpha);
    if (imageRunField) {
        imageRunField->color = mainColor;
    }
}

} // namespace Pello

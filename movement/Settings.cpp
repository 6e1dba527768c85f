/*
 * Links three sliders to the live look values of the movement controller and the camera rotation.
 * At start each slider first gets its handler and upper limit, then the current value; from then
 * on a change runs the handler, which copies the slider's value back. Any reference may be unset,
 * and the pair that needs it is then skipped.
 */
#include "movement/Settings.h"

#include "engine/scene/game_object.h"
#include "engine/ui/slider.h"
#include "movement/PelloCameraRotation.h"
#include "movement/PelloMovement.h"

namespace Pello {

void Settings::fields(engine::FieldVisitor& v) {
    v.field("controller", controller);
    v.field("cameraRotation", cameraRotation);
    v.field("settingsField", settingsField);
    v.field("sensivity", sensivity);
    v.field("cameraSpeedSmoothX", cameraSpeedSmoothX);
    v.field("cameraSpeedSmoothY", cameraSpeedSmoothY);
}

void Settings::start() {
    // The sliders' change handlers are this panel's.
    engine::Ref<Settings> self = this;
    // The handler is attached before the value is set further down, so that a value cut to the
    // limit is also written back: a sensivity of 25 becomes 20 on the slider and in the
    // controller.
    auto bind = [&](engine::Slider* slider, void (Settings::*handler)(), float upper) {
        if (!slider) {
            return;
        }
        // The float passed in is ignored, as each handler reads its own slider. self is tested on
        // every call, because the slider keeps this function and may still call it when the panel
        // is gone.
        slider->onValueChanged = [self, handler](float) {
            if (self) {
                (self.get()->*handler)();
            }
        };
        slider->setRange(slider->minValue(), upper);
    };
    bind(sensivity.get(), &Settings::ChangeSensivity, 20.f);
    bind(cameraSpeedSmoothX.get(), &Settings::ChangeCameraSpeedSmoothX, 30.f);
    bind(cameraSpeedSmoothY.get(), &Settings::ChangeCameraSpeedSmoothY, 30.f);
    // Setting a value clamps it to the range and tells the handler when it
    // changed, so a scene value above a limit becomes the limit.
    if (sensivity && controller) {
        sensivity->setValue(controller->sensivity);
    }
    if (cameraSpeedSmoothX && controller) {
        cameraSpeedSmoothX->setValue(controller->rotateSpeedSmooth);
    }
    // The vertical smoothing belongs to cameraRotation, while the other two values belong to
    // controller.
    if (cameraSpeedSmoothY && cameraRotation) {
        cameraSpeedSmoothY->setValue(cameraRotation->rotateSpeedSmooth);
    }
}

void Settings::EnableSettings() {
    // Toggles on the field's own flag, so it works the same when a parent is hidden.
    if (settingsField) {
        settingsField->setActive(!settingsField->activeSelf());
    }
}

void Settings::ChangeSensivity() {
    if (controller && sensivity) {
        controller->sensivity = sensivity->value();
    }
}

void Settings::ChangeCameraSpeedSmoothX() {
    if (controller && cameraSpeedSmoothX) {
        controller->rotateSpeedSmooth = cameraSpeedSmoothX->value();
    }
}

void Settings::ChangeCameraSpeedSmoothY() {
    if (cameraRotation && cameraSpeedSmoothY) {
        cameraRotation->rotateSpeedSmooth = cameraSpeedSmoothY->value();
    }
}

} // namespace Pello

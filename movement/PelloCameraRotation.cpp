/*
 * Turns vertical look drags into a clamped pitch angle, eases or snaps the local rotation toward
 * it, and writes the result to the store after each drag step. At start the stored rotation is
 * read back and the angle is rederived from it, so both agree before dragging resumes.
 */
#include "movement/PelloCameraRotation.h"

#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/records.h"
#include "movement/PelloMovement.h"
#include "movement/TouchField.h"

#include <algorithm>
#include <cmath>

namespace Pello {

namespace {
constexpr const char* kTiltKey = "CameraMove";
}

void PelloCameraRotation::fields(engine::FieldVisitor& v) {
    v.field("rotateSpeedSmooth", rotateSpeedSmooth);
    v.field("controller", controller);
}

void PelloCameraRotation::start() {
    MoveCameraLoad();
}

void PelloCameraRotation::MoveCamera(glm::vec2 touchDist) {
    const float dt = engine::time().deltaTime;
    // Without a controller the angle holds, yet easing and storing still run.
    const float sensivity = controller ? controller->sensivity : 0.f;
    // At -85 degrees, a scaled drag of 10 gives -95, held at -90.
    rotateAngle.x =
        std::clamp(rotateAngle.x - touchDist.y * sensivity * TouchField::LookScale(), -90.f, 90.f);
    const glm::quat target = engine::angleAxis(rotateAngle.x, {1.f, 0.f, 0.f});
    glm::quat& local = transform().localRotation;
    local = rotateSpeedSmooth > 0.f ? engine::slerpClamped(local, target, dt * rotateSpeedSmooth)
                                    : target;
    // Stores the eased rotation, not the target, so a restart resumes the tilt last shown.
    engine::store().setText(kTiltKey,
                            engine::records::joinFloats({local.x, local.y, local.z, local.w}, '/'));
}

void PelloCameraRotation::MoveCameraLoad() {
    engine::SaveStore& store = engine::store();
    if (!store.hasKey(kTiltKey)) {
        return;
    }
    const std::string record = store.getText(kTiltKey);
    const auto q = engine::records::parseRotation(record, '/');
    if (!q) {
        engine::logWarning("CameraMove record '" + record + "' does not parse; tilt not restored");
        return;
    }
    const glm::quat tilt = *q;
    // For a pure pitch, x and w are the half angle's sine and cosine: -0.5 and 0.866 give -60
    // degrees below.
    transform().localRotation = tilt;
    // The pitch accumulator follows the restored tilt, so the first drag after
    // a restart moves on from the view the player sees.
    rotateAngle.x = std::clamp(glm::degrees(2.f * std::atan2(tilt.x, tilt.w)), -90.f, 90.f);
}

} // namespace Pello

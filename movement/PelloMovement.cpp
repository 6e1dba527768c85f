#include "movement/PelloMovement.h"

#include "core/Records.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "movement/Joystick.h"
#include "movement/RunField.h"
#include "movement/TouchField.h"

namespace Pello {

namespace {
constexpr const char* kPositionKey = "PlayerPosition";
constexpr const char* kFacingKey = "CameraRotate";
} // namespace

void PelloMovement::fields(engine::FieldVisitor& v) {
    v.field("sensivity", sensivity);
    v.field("rotateSpeedSmooth", rotateSpeedSmooth);
    v.field("gravity", gravity);
    v.field("walkSpeed", walkSpeed);
    v.field("runSpeed", runSpeed);
    v.field("player", player);
    v.field("cameraVert", cameraVert);
}

Joystick* PelloMovement::GetJoystickInput() const {
    return joystickInput.get();
}
TouchField* PelloMovement::GetTouchField() const {
    return touchField.get();
}
RunField* PelloMovement::GetRunField() const {
    return runField.get();
}
engine::CharacterController* PelloMovement::GetCharacterController() const {
    return controller.get();
}

void PelloMovement::awake() {
    engine::Scene& scene = engine::scene();
    joystickInput = scene.findComponent<Joystick>();
    if (!joystickInput) {
        engine::logError("Didn't find \"Joystick\" component. Add a joystick to the scene.");
    }
    touchField = scene.findComponent<TouchField>();
    if (!touchField) {
        engine::logError("Didn't find \"TouchField\" component. Add a touch field to the scene.");
    }
    runField = scene.findComponent<RunField>();
    if (!runField) {
        engine::logError("Didn't find \"RunField\" component. Add a run field to the scene.");
    }
    controller = gameObject().getComponent<engine::CharacterController>();
    TakeYaw();
}

void PelloMovement::onEnable() {
    TakeYaw();
}

void PelloMovement::TakeYaw() {
    rotateAngle.y = engine::yawDegrees(transform().rotation());
}

void PelloMovement::start() {
    RotatePlayerLoad();
}

void PelloMovement::update() {
    MovePlayer();
}

float PelloMovement::InputHorizontal() const {
    return joystickInput ? joystickInput->Horizontal() : engine::input().getAxis("Horizontal");
}

float PelloMovement::InputVertical() const {
    return joystickInput ? joystickInput->Vertical() : engine::input().getAxis("Vertical");
}

void PelloMovement::MovePlayer() {
    if (!controller) {
        return;
    }
    const glm::vec3 position = transform().position();
    if (position.y == oldPlayerPositionY) {
        moveDiraction.y = 0.f;
    }
    const bool runLock = RunField::inRunField;
    const float speed = runLock ? runSpeed : walkSpeed;
    const float v = runLock ? 1.f : InputVertical();
    const float h = InputHorizontal();
    const glm::quat body = transform().rotation();

    if (inWater) {
        const float q = cameraVert ? cameraVert->transform().localRotation.x : 0.f;
        const float c = v * (q / -0.7f);
        engine::log("anglr + " + engine::text::formatFloat(-q));
        engine::log("vert + " + engine::text::formatFloat(c));
        moveDiraction = body * glm::vec3(h, c, v) * speed;
        if (v != 0.f || h != 0.f) {
            SavePosition();
        }
    } else if (controller->isGrounded()) {
        if (moveCondition == MoveConditions::Fall) {
            ChangeMoveCondition(MoveConditions::Fell);
        }
        moveDiraction = body * glm::vec3(h, 0.f, v) * speed;
        if (v != 0.f || h != 0.f) {
            SavePosition();
        }
        const float sq = glm::dot(moveDiraction, moveDiraction);
        if (sq < 9.9999994e-11f) {
            ChangeMoveCondition(MoveConditions::Idle);
        } else {
            ChangeMoveCondition(runLock ? MoveConditions::Run : MoveConditions::Walk);
        }
        if (moveDiraction.y < 0.f) {
            moveDiraction.y = 0.f;
        }
    } else {
        // No steering in the air: the last ground velocity carries on.
        ChangeMoveCondition(MoveConditions::Fall);
    }
    oldPlayerPositionY = position.y;
    Gravity();
}

void PelloMovement::SavePosition() {
    if (!player) {
        return;
    }
    const glm::vec3 p = player->transform().localPosition;
    engine::store().setText(kPositionKey, records::joinFloats({p.x, p.y, p.z}, '/'));
}

void PelloMovement::Gravity() {
    const float dt = engine::time().deltaTime;
    if (!inWater) {
        moveDiraction.y -= gravity * dt;
    }
    if (controller) {
        controller->move(moveDiraction * dt);
    }
}

void PelloMovement::RotatePlayer(glm::vec2 touchDist) {
    const float dt = engine::time().deltaTime;
    rotateAngle.y += touchDist.x * sensivity * dt;
    const glm::quat target = engine::angleAxis(rotateAngle.y, {0.f, 1.f, 0.f});
    engine::Transform& t = transform();
    if (rotateSpeedSmooth > 0.f) {
        t.setRotation(engine::slerpClamped(t.rotation(), target, dt * rotateSpeedSmooth));
    } else {
        t.setRotation(target);
    }
    const glm::quat& r = t.localRotation;
    engine::store().setText(kFacingKey, records::joinFloats({r.x, r.y, r.z, r.w}, '/'));
}

void PelloMovement::RotatePlayerLoad() {
    engine::SaveStore& store = engine::store();
    if (!store.hasKey(kFacingKey)) {
        return;
    }
    const std::string record = store.getText(kFacingKey);
    const auto q = records::parseRotation(record, '/');
    if (!q) {
        engine::logWarning("CameraRotate record '" + record +
                           "' does not parse; facing not restored");
        return;
    }
    transform().localRotation = *q;
    // The next look drag goes on from the facing the player now sees.
    TakeYaw();
}

void PelloMovement::ChangeMoveCondition(MoveConditions newMoveCondition) {
    if (newMoveCondition == moveCondition) {
        return;
    }
    moveCondition = newMoveCondition;
    // Index loop: a listener may add another.
    for (std::size_t i = 0; i < MoveCondition.size(); ++i) {
        if (MoveCondition[i]) {
            MoveCondition[i](newMoveCondition);
        }
    }
}

std::size_t PelloMovement::AddMoveConditionListener(Move listener) {
    MoveCondition.push_back(std::move(listener));
    return MoveCondition.size() - 1;
}

void PelloMovement::RemoveMoveConditionListener(std::size_t handle) {
    if (handle < MoveCondition.size()) {
        MoveCondition[handle] = nullptr; // keeps the other handles valid
    }
}

} // namespace Pello

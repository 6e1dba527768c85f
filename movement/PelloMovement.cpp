#include "movement/PelloMovement.h"

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/records.h"
#include "engine/text/text.h"
#include "movement/Joystick.h"
#include "movement/RunField.h"
#include "movement/TouchField.h"

#include <algorithm>
#include <cmath>

namespace Pello {

namespace {
constexpr const char* kPositionKey = "PlayerPosition";
constexpr const char* kFacingKey = "CameraRotate";
// Climbing out of the water.
constexpr float kSurfaceBand = 0.15f;   // how far below the float line still counts as the surface
constexpr float kClimbOutReach = 1.2f;  // highest bank above the water that can be climbed
constexpr float kClimbOutSpeed = 2.5f;  // units per second, up and then down onto the bank
constexpr float kClimbOutClear = 0.05f; // feet this far over the bank's top go over the edge
constexpr float kClimbOutTime = 2.f;    // seconds before a blocked climb gives up
// Sound.
constexpr float kGrassReach = 1.f;  // a blade this near the feet (sideways) counts as among grass
constexpr float kLandSpeed = 4.f;   // falling at least this fast lands with a thud
constexpr float kStepVolume = 0.7f; // the player's own steps, beside the ears
constexpr float kTeleport = 2.f;    // a move this long in one frame is no walk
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

glm::vec2 PelloMovement::MoveInput(bool runLock) const {
    glm::vec2 in(InputHorizontal(), runLock ? 1.f : InputVertical());
    // Keys give -1, 0 or 1 on each axis: a diagonal is no faster than the pad's rim.
    const float length = glm::length(in);
    return length > 1.f ? in / length : in;
}

void PelloMovement::MovePlayer() {
    if (!controller) {
        return;
    }
    const glm::vec3 position = transform().position();
    Footsteps(position);
    // A rise stopped by a ceiling ends there. (The height alone cannot tell:
    // at short frame times a slow body may not move between two frames.)
    if (moveDiraction.y > 0.f && (controller->collisionFlags() & engine::kCollidedAbove) != 0) {
        moveDiraction.y = 0.f;
    }
    const bool runLock = RunField::inRunField;
    const float speed = runLock ? runSpeed : walkSpeed;
    const glm::vec2 in = MoveInput(runLock);
    const float h = in.x, v = in.y;
    const glm::quat body = transform().rotation();

    if (climbingOut && ClimbOut(body * glm::vec3(h, 0.f, v) * speed)) {
        oldPlayerPositionY = position.y;
        return;
    }
    if (inWater) {
        takeOff = false;
        const float q = cameraVert ? cameraVert->transform().localRotation.x : 0.f;
        float c = v * (q / -0.7f);
        engine::log("anglr + " + engine::text::formatFloat(-q));
        engine::log("vert + " + engine::text::formatFloat(c));
        if (engine::input().getButton("Jump")) {
            c = 1.f; // swim straight up, whatever the pitch
        }
        moveDiraction = body * glm::vec3(h, c, v) * speed;
        Strokes(v != 0.f || h != 0.f);
        Float(position);
        if (v != 0.f || h != 0.f) {
            SavePosition();
            StartClimbOut(position);
        }
        if (climbingOut && ClimbOut(body * glm::vec3(h, 0.f, v) * speed)) {
            oldPlayerPositionY = position.y;
            return;
        }
    } else if (controller->isGrounded()) {
        if (moveCondition == MoveConditions::Fall) {
            if (moveDiraction.y <= -kLandSpeed) {
                engine::audio().play("land");
            }
            ChangeMoveCondition(MoveConditions::Fell);
        }
        // A jump asked for since the last step leaves the ground now.
        const float rise = takeOff ? moveDiraction.y : 0.f;
        moveDiraction = body * glm::vec3(h, 0.f, v) * speed;
        if (v != 0.f || h != 0.f) {
            SavePosition();
        }
        if (takeOff) {
            moveDiraction.y = rise;
            takeOff = false;
        } else {
            const float sq = glm::dot(moveDiraction, moveDiraction);
            if (sq < 9.9999994e-11f) {
                ChangeMoveCondition(MoveConditions::Idle);
            } else {
                ChangeMoveCondition(runLock ? MoveConditions::Run : MoveConditions::Walk);
            }
            if (moveDiraction.y < 0.f) {
                moveDiraction.y = 0.f;
            }
        }
    } else {
        // No steering in the air: the last ground velocity carries on.
        takeOff = false;
        ChangeMoveCondition(MoveConditions::Fall);
    }
    oldPlayerPositionY = position.y;
    Gravity();
}

// Swimming up ends at the float line: the eye stays above the water and the
// probe below the surface, so the water state holds at the surface.
void PelloMovement::Float(const glm::vec3& position) {
    const float dt = engine::time().deltaTime;
    const float top = waterLevel - floatDepth;
    if (dt > 0.f && position.y + moveDiraction.y * dt > top) {
        moveDiraction.y = std::min(moveDiraction.y, (top - position.y) / dt);
    }
}

// At the surface and pushing into a bank whose top is within reach above
// the water: climb out onto it.
void PelloMovement::StartClimbOut(const glm::vec3& position) {
    if (climbingOut || (controller->collisionFlags() & engine::kCollidedSides) == 0 ||
        position.y < waterLevel - floatDepth - kSurfaceBand) {
        return;
    }
    glm::vec3 ahead(moveDiraction.x, 0.f, moveDiraction.z);
    if (glm::length(ahead) < 1e-4f) {
        return;
    }
    ahead = glm::normalize(ahead);
    const glm::vec3 from = position + ahead * (controller->worldRadius() + 0.25f) +
                           glm::vec3(0.f, waterLevel + kClimbOutReach - position.y, 0.f);
    engine::RaycastHit bank;
    if (!engine::physics().raycast(from, {0.f, -1.f, 0.f}, kClimbOutReach, bank,
                                   engine::kDefaultRaycastLayers, engine::TriggerQuery::Ignore)) {
        return;
    }
    const float walkable = std::cos(glm::radians(controller->slopeLimit));
    if (bank.normal.y < walkable || bank.point.y <= waterLevel) {
        return;
    }
    climbingOut = true;
    climbOutOver = false;
    climbOutTop = bank.point.y;
    climbOutTime = 0.f;
}

// One step of a climb out: up along the bank until the feet are over its
// top, then over the edge and down onto it. Returns false when the climb
// gives up (no push, or held too long), so the body swims or falls again.
bool PelloMovement::ClimbOut(const glm::vec3& push) {
    const float dt = engine::time().deltaTime;
    climbOutTime += dt;
    if (glm::length(push) < 1e-4f || climbOutTime > kClimbOutTime) {
        climbingOut = false;
        return false;
    }
    if (controller->bounds().min.y >= climbOutTop + kClimbOutClear) {
        climbOutOver = true; // from here on over the edge and down onto the bank
    }
    const float rise = climbOutOver ? -kClimbOutSpeed : kClimbOutSpeed;
    moveDiraction = push + glm::vec3(0.f, rise, 0.f);
    ChangeMoveCondition(MoveConditions::Climb);
    controller->move(moveDiraction * dt);
    if (climbOutOver && controller->isGrounded() && OverBank()) {
        climbingOut = false;
        moveDiraction.y = 0.f;
    }
    return true;
}

// Standing on the bank itself, not on its edge: the ground under the centre
// is the bank's top.
bool PelloMovement::OverBank() const {
    const glm::vec3 centre = controller->worldCenter();
    engine::RaycastHit below;
    const float reach = controller->worldHeight() * 0.5f + controller->skinWidth + 0.05f;
    return engine::physics().raycast(centre, {0.f, -1.f, 0.f}, reach, below,
                                     engine::kDefaultRaycastLayers, engine::TriggerQuery::Ignore) &&
           below.point.y >= climbOutTop - 0.01f;
}

// A step each kStepLength walked or run on the ground, counted from where the
// body really went (a wall walked into makes no steps).
void PelloMovement::Footsteps(const glm::vec3& position) {
    const glm::vec2 moved(position.x - lastFeet.x, position.z - lastFeet.z);
    const float d = feetKnown ? glm::length(moved) : 0.f;
    lastFeet = position;
    feetKnown = true;
    const bool walking =
        moveCondition == MoveConditions::Walk || moveCondition == MoveConditions::Run;
    if (!walking || inWater || climbingOut || !controller->isGrounded() || d > kTeleport) {
        stepTravel = 0.f;
        return;
    }
    stepTravel += d;
    if (stepTravel >= kStepLength) {
        stepTravel -= kStepLength;
        const glm::vec3 feet = controller->bounds().min;
        engine::audio().play(InGrass({position.x, feet.y, position.z}) ? "step_grass" : "step_soil",
                             kStepVolume);
    }
}

void PelloMovement::Strokes(bool swimming) {
    if (!swimming) {
        strokeTime = kStrokeTime; // the first push is heard at once
        return;
    }
    strokeTime += engine::time().deltaTime;
    if (strokeTime >= kStrokeTime) {
        strokeTime = 0.f;
        engine::audio().play("swim", kStepVolume);
    }
}

// Among grass: a grass blade (of the meadow or a grass node) stands within
// reach of the feet, measured sideways from the blade's bounds, and the feet
// are not above its top.
bool PelloMovement::InGrass(const glm::vec3& feet) {
    bool found = false;
    engine::scene().forEachLive<engine::MeshRenderer>([&](const engine::MeshRenderer& blade) {
        if (blade.mesh != "blade") {
            return true;
        }
        const engine::Bounds b = blade.bounds();
        found = feet.x >= b.min.x - kGrassReach && feet.x <= b.max.x + kGrassReach &&
                feet.z >= b.min.z - kGrassReach && feet.z <= b.max.z + kGrassReach &&
                feet.y <= b.max.y && feet.y >= b.min.y - kGrassReach;
        return !found;
    });
    return found;
}

void PelloMovement::SavePosition() {
    if (!player) {
        return;
    }
    const glm::vec3 p = player->transform().localPosition;
    engine::store().setText(kPositionKey, engine::records::joinFloats({p.x, p.y, p.z}, '/'));
}

void PelloMovement::Gravity() {
    const float dt = engine::time().deltaTime;
    glm::vec3 velocity = moveDiraction;
    if (!inWater) {
        // The frame's mean vertical speed: the path of a jump or a fall is
        // the same parabola at every frame time.
        const float after = moveDiraction.y - gravity * dt;
        velocity.y = 0.5f * (moveDiraction.y + after);
        moveDiraction.y = after;
    }
    if (controller) {
        controller->move(velocity * dt);
    }
}

void PelloMovement::RotatePlayer(glm::vec2 touchDist) {
    if (!enabled()) {
        // A ladder holds the body and turns it within its own limits; two
        // turns toward two targets would store a facing nobody sees.
        return;
    }
    const float dt = engine::time().deltaTime;
    rotateAngle.y += touchDist.x * sensivity * TouchField::LookScale();
    const glm::quat target = engine::angleAxis(rotateAngle.y, {0.f, 1.f, 0.f});
    engine::Transform& t = transform();
    if (rotateSpeedSmooth > 0.f) {
        t.setRotation(engine::slerpClamped(t.rotation(), target, dt * rotateSpeedSmooth));
    } else {
        t.setRotation(target);
    }
    SaveFacing();
}

void PelloMovement::SaveFacing() {
    const glm::quat& r = transform().localRotation;
    engine::store().setText(kFacingKey, engine::records::joinFloats({r.x, r.y, r.z, r.w}, '/'));
}

void PelloMovement::RotatePlayerLoad() {
    engine::SaveStore& store = engine::store();
    if (!store.hasKey(kFacingKey)) {
        return;
    }
    const std::string record = store.getText(kFacingKey);
    const auto q = engine::records::parseRotation(record, '/');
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

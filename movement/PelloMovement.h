#pragma once
// The first-person body of the player ant: turns joystick and run-lock input
// into a velocity with its own gravity, moves the capsule, keeps the movement
// condition and tells listeners of every change, turns from look drags, and
// stores position and facing as they change. Under water it swims along the
// camera's pitch without gravity.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "movement/MoveConditions.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {
class CharacterController;
}

namespace Pello {

class Joystick;
class TouchField;
class RunField;

class PelloMovement : public engine::Script<PelloMovement> {
public:
    float sensivity = 10.f;        // degrees per pixel per second of look drag
    float rotateSpeedSmooth = 0.f; // per second; 0 or less turns at once
    float gravity = 20.f;          // units per second squared
    float walkSpeed = 3.f;         // units per second
    float runSpeed = 6.f;          // units per second, with the run lock
    engine::Ref<engine::CharacterController> controller;
    engine::Ref<Joystick> joystickInput;
    engine::Ref<TouchField> touchField;
    engine::Ref<RunField> runField;
    MoveConditions moveCondition = MoveConditions::Walk;
    glm::vec3 moveDiraction{0.f}; // world velocity, units per second
    glm::vec2 rotateAngle{0.f};   // y: accumulated yaw, degrees, not wrapped
    float oldPlayerPositionY = 0.f;
    std::vector<Move> MoveCondition;        // listeners, in the order added
    engine::Ref<engine::GameObject> player; // its local position is the stored position
    bool inWater = false;
    engine::Ref<engine::GameObject> cameraVert; // the camera's pitch pivot

    // Water, written by PlayerWaterMove with inWater.
    float waterLevel = 0.f;  // world height at which the probe meets the surface
    float floatDepth = 0.1f; // a swimmer's centre floats this far below waterLevel
    // A jump asked for since the last movement step (PelloJump).
    bool takeOff = false;

    // Sound: a footstep every this far walked or run on the ground, a stroke
    // every this long swimming with input.
    static constexpr float kStepLength = 1.1f;
    static constexpr float kStrokeTime = 0.7f;
    // Steps among grass blades sound of grass, elsewhere of soil.
    static bool InGrass(const glm::vec3& feet);

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void MovePlayer();
    // A look drag of the last frame, pixels; does nothing while a ladder
    // holds the body (the component is off).
    void RotatePlayer(glm::vec2 touchDist);
    // Stores the facing the body shows now under "CameraRotate".
    void SaveFacing();
    void RotatePlayerLoad();
    void Gravity();
    void ChangeMoveCondition(MoveConditions newMoveCondition);

    // Listener handles: the index is returned so that it can be removed.
    std::size_t AddMoveConditionListener(Move listener);
    void RemoveMoveConditionListener(std::size_t handle);

    float WalkSpeed() const { return walkSpeed; }
    void WalkSpeed(float v) { walkSpeed = v; }
    float Sensivity() const { return sensivity; }
    void Sensivity(float v) { sensivity = v; }
    float RotateSpeedSmooth() const { return rotateSpeedSmooth; }
    void RotateSpeedSmooth(float v) { rotateSpeedSmooth = v; }
    glm::vec3 Diraction() const { return moveDiraction; }
    void Diraction(const glm::vec3& v) { moveDiraction = v; }
    Joystick* GetJoystickInput() const;
    TouchField* GetTouchField() const;
    RunField* GetRunField() const;
    engine::CharacterController* GetCharacterController() const;
    MoveConditions GetMoveCondition() const { return moveCondition; }

    // The joystick's axes, or the keyboard and gamepad axes when the scene
    // has no joystick.
    float InputHorizontal() const;
    float InputVertical() const;

    // Input of the step: (horizontal, forward), length at most 1.
    glm::vec2 MoveInput(bool runLock) const;

private:
    void SavePosition();
    void TakeYaw();
    void Float(const glm::vec3& position);
    void StartClimbOut(const glm::vec3& position);
    bool ClimbOut(const glm::vec3& push);
    bool OverBank() const;
    void Footsteps(const glm::vec3& position);
    void Strokes(bool swimming);

    bool climbingOut = false;
    bool climbOutOver = false; // the feet have cleared the bank's top
    float climbOutTop = 0.f;   // the bank's height
    float climbOutTime = 0.f;
    glm::vec3 lastFeet{0.f};
    bool feetKnown = false;
    float stepTravel = 0.f;
    float strokeTime = 0.f;
};

} // namespace Pello

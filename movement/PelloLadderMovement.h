#pragma once
// Takes the body over while it climbs a ladder: pulls it onto the ladder,
// faces it, moves it with the joystick and gives control back at the top, at
// the bottom, or when the climb does not start.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>

namespace engine {
class Transform;
}

namespace Pello {

class PelloMovement;

class PelloLadderMovement : public engine::Script<PelloLadderMovement> {
public:
    float normalizationSpeed = 4.f;  // the pull onto the ladder takes about 1/this seconds
    float climbSpeed = 2.f;          // units per second at full joystick
    float clingPlayerRotation = 0.f; // yaw facing the ladder, degrees
    engine::Ref<PelloMovement> controller;
    glm::vec3 moveDiraction{0.f};
    glm::vec3 endLadderPosition{0.f};    // top corner: its height ends the climb upward
    glm::vec3 begginLadderPosition{0.f}; // bottom corner: its height ends the climb downward
    glm::vec3 playerLadderPosition{0.f}; // the hold point
    glm::vec3 oldPlayerPosition{0.f};
    glm::vec2 rotateAngle{0.f}; // y: turn offset from the ladder's facing, -60..60
    float t = 0.f;              // pull progress, 0..1
    bool climbed = false;       // the body has moved on a ladder since it entered the area
    bool fromTop = false;       // taken from above: climbs down until the stick is let go
    int ladderAreas = 0;        // ladder areas the body is in now
    bool pushAgain = false;     // a climb ended with the stick pushed: let go before another

    void awake() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void Cling(engine::Transform& ladderTransform, glm::vec3 begginLadderPosition,
               glm::vec3 endLadderPosition);
    void Climb();
    void RotatePlayer();
    void ClimbDown();

    // The ladder areas' reports.
    void EnterArea();
    void ExitArea();
    // Standing in the area of the ladder at ladderPosition, not climbing,
    // facing it and pushing forward anew: the push that ended a climb walks
    // on, over the top or away from the foot.
    bool WantsToClimb(glm::vec3 ladderPosition);

    // A rung's sound every this far climbed (the rungs' spacing).
    static constexpr float kRungStep = 0.5f;

private:
    bool clingFrame = false; // the first climbing frame is still to come
    float rungTravel = 0.f;
};

} // namespace Pello

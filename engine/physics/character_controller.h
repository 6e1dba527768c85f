#pragma once
// A kinematic upright capsule moved by collide-and-slide. It stops at solid
// colliders (triggers never block it), slides along them, climbs ledges up to
// stepOffset high and stands on surfaces no steeper than slopeLimit. It never
// pushes rigid bodies itself: scripts do that from onControllerColliderHit.
//
// It is also a collider in the world: rays hit it, triggers notice it, and
// what it touches during its moves gets contact reports after the next step.
#include "engine/physics/collider.h"

#include <glm/glm.hpp>

namespace engine {

enum CollisionFlags : int {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

class CharacterController : public ColliderScript<CharacterController> {
public:
    // Capsule in the object's space: centre offset (rotated and scaled with
    // the object), radius scaled by the larger of x and z, height (caps
    // included) scaled by y. All may change at run time; a capsule that
    // grows is not stopped by what is above it (ask with a ray first).
    glm::vec3 center{0.f};
    float radius = 0.5f;
    float height = 2.f;
    float slopeLimit = 45.f; // degrees from up that still count as ground
    float stepOffset = 0.3f; // ledges up to this high are climbed
    float skinWidth = 0.02f; // gap kept between the capsule and what it touches
    int maxSlideIterations = 3;

    // Moves by a world displacement and returns which sides touched
    // something. Touches are reported (onControllerColliderHit) before it
    // returns. Outside a physics world the object just moves.
    int move(const glm::vec3& motion);

    // Whether the last move touched ground: a surface whose normal lies
    // within slopeLimit of up.
    bool isGrounded() const { return (m_flags & kCollidedBelow) != 0; }
    int collisionFlags() const { return m_flags; }
    // Where the last move really took the capsule, after collisions.
    glm::vec3 lastMotion() const { return m_lastMotion; }

    // World centre and size of the capsule as the object is placed now.
    glm::vec3 worldCenter() const;
    float worldRadius() const;
    float worldHeight() const;

    ColliderShape shape() const override;
    Bounds bounds() const override;
    void fields(FieldVisitor& v) override;

private:
    int m_flags = kCollidedNone;
    glm::vec3 m_lastMotion{0.f};
};

} // namespace engine

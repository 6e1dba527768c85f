#pragma once
// Physics reports to scripts. A script opts in by also deriving from
// PhysicsListener; every shown, enabled listener on an object concerned gets
// the report. Trigger and contact reports are collected during a physics step
// and delivered after it (FrameSystem::physicsReports), both sides of a pair
// in turn, to the collider's object and, for a part of a body on a child
// object, to the body's object too. Controller hits are delivered to the
// controller's own object when its move has finished (not with the step: the
// game pushes what it hits with the velocity of that move). Reports that
// concern a destroyed or hidden collider are dropped, also when it went during
// the delivery itself. A collider that leaves the world ends its pairs without
// exit reports.
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Collider;
class CharacterController;
class GameObject;
class Rigidbody;

struct ContactPoint {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};  // points from the other collider toward the receiver
    float separation = 0.f; // negative while the two overlap
};

// A contact between two solid colliders, as seen by one of them.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // its object
    Rigidbody* rigidbody = nullptr;   // its rigid body, if it has one
    std::vector<ContactPoint> contacts;
};

// A touch of a character controller during one of its moves.
struct ControllerHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr; // what it touched
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr; // of the touched collider, if any
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};        // of the touched surface, toward the controller
    glm::vec3 moveDirection{0.f}; // unit direction of the motion that touched
    float moveLength = 0.f;       // how far that motion went before the touch
};

class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionStay(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}
    virtual void onControllerColliderHit(const ControllerHit& /*hit*/) {}
};

} // namespace engine

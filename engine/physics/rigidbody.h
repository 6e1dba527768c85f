#pragma once
// A simulated body. The colliders on its object and on the children below it
// (not triggers, which ride along, and not meshes, which stay static) make up
// its shape, unless a nearer Rigidbody has them; its centre of mass is the
// object's origin. After each physics step the object's transform follows the
// body. A transform set by a script between steps moves the body there
// (keeping its velocity). Kinematic bodies follow their transform and push
// dynamic ones.
#include "engine/scene/component.h"

#include <glm/glm.hpp>

namespace engine {

class PhysicsWorld;
struct BodyState;

class Rigidbody : public Script<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other)
        : Script(other), mass(other.mass), isKinematic(other.isKinematic),
          useGravity(other.useGravity) {}
    ~Rigidbody() override;

    float mass = 1.f; // values at or below zero count as a tiny positive mass
    bool isKinematic = false;
    bool useGravity = true;

    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const; // radians per second about world axes
    void setAngularVelocity(const glm::vec3& velocity);

    // Pushes for the next physics step only.
    void addForce(const glm::vec3& force);
    // Instant changes of momentum: the velocity changes by impulse / mass.
    void addImpulse(const glm::vec3& impulse);
    // Off the centre of mass this also sets the body spinning.
    void addImpulseAtPosition(const glm::vec3& impulse, const glm::vec3& worldPoint);

    bool inWorld() const { return m_state != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void fields(FieldVisitor& v) override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* m_world = nullptr;
    BodyState* m_state = nullptr;
    // Kept while the body is out of the world; applied when it enters.
    glm::vec3 m_velocity{0.f};
    glm::vec3 m_angularVelocity{0.f};
};

} // namespace engine

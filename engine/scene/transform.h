#pragma once
// Placement of a game object. Local values are stored; world values are
// derived through the parents on demand. Axes: +Y up, +Z forward, +X right
// (left-handed: a positive angle about Y turns right, about X pitches down).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_owner(&owner) {}

    GameObject& gameObject() const { return *m_owner; }
    Transform* parent() const;

    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale{1.f};

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0.f, 0.f, 1.f); }
    glm::vec3 right() const { return rotation() * glm::vec3(1.f, 0.f, 0.f); }
    glm::vec3 up() const { return rotation() * glm::vec3(0.f, 1.f, 0.f); }

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

    // Turns so that forward points at target, keeping up as close to worldUp
    // as the turn allows. Does nothing when target is this position.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.f, 1.f, 0.f});
    void rotate(const glm::vec3& eulerDegrees); // local axes, applied after the current rotation

    // Euler angles in degrees (pitch about X, yaw about Y, roll about Z).
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

private:
    GameObject* m_owner;
};

} // namespace engine
